// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The tray module against a real system tray: trayer on the test's own
// display, clicked with xdotool (KAVRI_TEST_TRAY=trayer). Before trayer
// starts the desktop has no tray.

#include <kavri/traymodule.h>

#include "kavritest.h"
#include "desktopcalls.h"

#include <QtCore/QProcess>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>

using namespace DesktopCalls;

namespace {

// Blocks until xdotool is done. Buttons go by X numbers: 1 is left, 3 is right. execute() gives a
// negative number when the program cannot start or crashes, so only 0 counts as success.
bool click(QPoint at, int button)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                              QStringLiteral("click"), QString::number(button)})
        == 0;
}

// Qt knows the icon's place inside the tray, not on the screen: the X
// server does, for the icon's own window.
QPoint placeOnScreen(QSize size)
{
    // Qt's window for the icon is a private class, so it is found by class name among all the
    // widgets of the application.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (!widget->inherits("QSystemTrayIconSys"))
            continue;
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(widget->winId())});
        xdotool.waitForFinished(5000);
        QPoint at;
        for (const QByteArray &line : xdotool.readAllStandardOutput().split('\n')) {
            // With --shell, xdotool prints one NAME=value on each line: "X=1180" gives 1180 once
            // its first two characters are cut off.
            if (line.startsWith("X="))
                at.setX(line.mid(2).toInt());
            else if (line.startsWith("Y="))
                at.setY(line.mid(2).toInt());
        }
        // From the corner to the middle: a corner at 1180,4 and a size of 24x24 give 1192,16.
        return at + QPoint(size.width() / 2, size.height() / 2);
    }
    // A null point means there is no icon window yet; the caller goes on waiting.
    return QPoint();
}

// The form of a refusal, to compare whole replies with.
json error(const char *code, const std::string &message)
{
    return {{"code", code}, {"error", message}};
}

// The smallest entry a menu takes; kind and enabled are left out.
json item(const std::string &id, const std::string &label)
{
    return {{"id", id}, {"label", label}};
}

} // namespace

// The order of the slots matters: withoutATray() needs a desktop without a tray and then starts
// trayer, which the tests after it use.
class TestTrayModule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void withoutATray();
    void clicksAndChoicesArePushed();
    void badMenusChangeNothing_data();
    void badMenusChangeNothing();

private:
    // A member, so that trayer outlives the test that starts it; cleanupTestCase() ends it.
    QProcess trayer;
};

void TestTrayModule::initTestCase()
{
    if (qEnvironmentVariable("KAVRI_TEST_TRAY") != QLatin1String("trayer"))
        QSKIP("needs KAVRI_TEST_TRAY=trayer, on a display of its own");
}

void TestTrayModule::cleanupTestCase()
{
    if (trayer.state() != QProcess::NotRunning) {
        trayer.terminate();
        trayer.waitForFinished(5000);
    }
}

// No tray yet: "show" says so, and nothing is shown.
void TestTrayModule::withoutATray()
{
    WebEventDispatch dispatch(nullptr);
    auto *module = new Kavri::TrayModule;
    dispatch.addEventModule(module, Kavri::Ownership::ViewOwns);
    QCOMPARE(request(dispatch, "tray", "available"), json({{"data", false}}));
    QCOMPARE(request(dispatch, "tray", "show", {{"tooltip", "Kavri"}}),
             error("EUNAVAILABLE", "the desktop has no system tray"));
    // The refused "show" did not even create an icon object.
    QVERIFY(!module->findChild<QSystemTrayIcon *>());

    trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                            QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                            QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--height"),
                                            QStringLiteral("32")});
    QVERIFY(trayer.waitForStarted());
    // A started process is not yet a tray: trayer has to announce itself on the display first, so
    // this is polled.
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    // Asked of the same module as before, so the answer follows the desktop and is not remembered
    // from the first time.
    QCOMPARE(request(dispatch, "tray", "available"), json({{"data", true}}));
}

// The icon sits in trayer; a click on it and a choice in its menu reach the page.
void TestTrayModule::clicksAndChoicesArePushed()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("trayer did not start");
    WebEventDispatch dispatch(nullptr);
    auto *module = new Kavri::TrayModule;
    dispatch.addEventModule(module, Kavri::Ownership::ViewOwns);
    // Set up before any click, since the spy records only what is sent after it is made.
    QSignalSpy pushes(&dispatch, &WebEventDispatch::signalToWeb);

    // One of each sort: a plain entry whose label holds an ampersand, a separator without id or
    // label, a check entry and a disabled one.
    const json items = {item("open", "Open & edit"), {{"kind", "separator"}},
                        {{"id", "mute"}, {"label", "Mute"}, {"kind", "check"}},
                        {{"id", "later"}, {"label", "Later"}, {"enabled", false}}};
    QCOMPARE(request(dispatch, "tray", "setMenu", {{"items", items}}), json::object());
    QCOMPARE(request(dispatch, "tray", "show", {{"tooltip", "Kavri"}, {"icon", "mail-unread"}}), json::object());
    auto *tray = module->findChild<QSystemTrayIcon *>();
    QVERIFY(tray && tray->isVisible());
    // Embedded: trayer gave it a place on the screen.
    QTRY_VERIFY_WITH_TIMEOUT(!tray->geometry().isEmpty(), 10000);
    // trayer places the icon after embedding it: wait until it stays put.
    QPoint centre;
    // The lambda runs once for each poll and keeps the last place in centre. Two readings in a
    // row, at least 200 ms apart, must agree: a first reading of 1192,16 differs from the null
    // start, and a second 1192,16 settles it. Clicking earlier could miss an icon that is still
    // being moved.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QPoint now = placeOnScreen(tray->geometry().size());
            const bool settled = !now.isNull() && now == centre;
            centre = now;
            QTest::qWait(200);
            return settled;
        }(),
        10000);

    // A click before the tray has mapped the icon's window is lost: click
    // again, far enough apart not to make a double click.
    for (int tries = 0; tries < 5 && pushed(pushes, "activated").empty(); ++tries) {
        QVERIFY(click(centre, 1));
        QTest::qWait(1000);
    }
    QCOMPARE(pushed(pushes, "activated").front(), json("click"));

    QMenu *menu = tray->contextMenu();
    QVERIFY(menu);
    const QList<QAction *> actions = menu->actions();
    // The separator counts as an action too, so "Mute" is at index 2.
    QCOMPARE(actions.size(), 4);
    // In an action's text a single ampersand marks the shortcut letter, so one meant to be seen
    // has to be doubled.
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Open && edit"));
    QVERIFY(actions.at(1)->isSeparator());
    QVERIFY(!actions.at(3)->isEnabled());

    // The menu opens on a right click; the user picks "Mute".
    QVERIFY(click(centre, 3));
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 5000);
    // actionGeometry() is relative to the menu, and xdotool needs a place on the screen.
    QVERIFY(click(menu->mapToGlobal(menu->actionGeometry(actions.at(2)).center()), 1));
    QTRY_VERIFY_WITH_TIMEOUT(!pushed(pushes, "chosen").empty(), 5000);
    // "Mute" starts unchecked, so the first choice reports it as checked. Comparing the whole list
    // also shows that one choice makes one push.
    QCOMPARE(pushed(pushes, "chosen"), std::vector<json>{json({{"checked", true}, {"id", "mute"}})});

    QCOMPARE(request(dispatch, "tray", "hide"), json::object());
    QVERIFY(!tray->isVisible());
}

// Each row is a request for "setMenu" and the full reply it must get. Both travel as JSON text,
// because QByteArray is a type Qt Test can already store and print.
void TestTrayModule::badMenusChangeNothing_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("reply");
    auto row = [](const char *name, const json &data, const json &reply) {
        QTest::newRow(name) << QByteArray::fromStdString(data.dump()) << QByteArray::fromStdString(reply.dump());
    };
    // 100000 entries against a bound of 64. The label row, with 1048576 bytes against 128, is far
    // over as well, while the id of 65 bytes is just one past its bound.
    json huge = json::array();
    for (int i = 0; i < 100000; ++i)
        huge.push_back(item(std::to_string(i), "entry"));
    row("a huge menu", {{"items", huge}}, error("ETOOLARGE", "too many menu entries: at most 64"));
    row("a huge label", {{"items", {item("a", std::string(1 << 20, 'x'))}}},
        error("ETOOLARGE", "menu entry label too long: at most 128 bytes"));
    row("a huge id", {{"items", {item(std::string(65, 'i'), "A")}}},
        error("ETOOLARGE", "menu entry id too long: at most 64 bytes"));
    // The braces matter: nlohmann reads a list of pairs that begin with a string as an object, so
    // this is an array holding one object with only an id.
    row("no label", {{"items", {{{"id", "a"}}}}}, error("EINVAL", "a menu entry needs an id and a label"));
    row("one id twice", {{"items", {item("a", "A"), item("a", "B")}}},
        error("EINVAL", "two menu entries have the id \"a\""));
    // This reply has another code than the rest, bad-data, and its text gives the path to the
    // value at fault and the values allowed there.
    row("not a kind", {{"items", {{{"id", "a"}, {"label", "A"}, {"kind", "submenu"}}}}},
        json({{"code", "bad-data"}, {"error", "bad data: /items/0/kind: expected one of \"item\", \"check\", \"separator\", got \"submenu\""}}));
}

// A refused menu leaves the one there was.
void TestTrayModule::badMenusChangeNothing()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, reply);
    WebEventDispatch dispatch(nullptr);
    auto *module = new Kavri::TrayModule;
    dispatch.addEventModule(module, Kavri::Ownership::ViewOwns);
    // A good menu goes in first, so that there is something a refused one could damage.
    QCOMPARE(request(dispatch, "tray", "setMenu", {{"items", {item("keep", "Keep")}}}), json::object());
    QCOMPARE(request(dispatch, "tray", "show", {{"tooltip", "Kavri"}}), json::object());
    auto *tray = module->findChild<QSystemTrayIcon *>();
    QVERIFY(tray && tray->contextMenu());
    QCOMPARE(request(dispatch, "tray", "setMenu", json::parse(data.toStdString())), json::parse(reply.toStdString()));
    // Read again through the icon after the refusal. One entry left means that nothing was taken
    // over in part, not even from the row with a repeated id, whose first entry is valid by
    // itself.
    const QList<QAction *> actions = tray->contextMenu()->actions();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.front()->text(), QStringLiteral("Keep"));
    // The same holds for the tooltip: 300 bytes are over the bound of 256, and the old text stays.
    QCOMPARE(request(dispatch, "tray", "show", {{"tooltip", std::string(300, 't')}}),
             error("ETOOLARGE", "tooltip too long: at most 256 bytes"));
    QCOMPARE(tray->toolTip(), QStringLiteral("Kavri"));
}

KAVRI_TEST_MAIN(TestTrayModule)
#include "tst_traymodule.moc"
