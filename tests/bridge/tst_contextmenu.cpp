// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/webeventdispatch.h"

#include "kavritest.h"
#include "testmodules.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtTest/QSignalSpy>

#include <functional>
#include <stdexcept>

using KavriTest::Graveyard;
using KavriTest::ScriptedModule;

namespace {

// Runs action on the first popup that opens, from the event loop of its exec.
class PopupWatcher
{
public:
    // The timer can fire while a menu blocks in exec because exec runs an event loop of its own,
    // so action runs inside that loop and has to close, choose from or delete the menu for exec to
    // return.
    explicit PopupWatcher(std::function<void(QMenu *)> action)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, action] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped before action runs: an action that waits with QTRY_VERIFY turns the event
            // loop again, and a live timer would then call it a second time on the same popup.
            poll.stop();
            opened = true;
            action(menu);
        });
        poll.start(10);
    }

    // Set before action runs, so it also records a popup that action deletes. A test that expects
    // no popup names its watcher stray and checks that this stayed false.
    bool opened = false;

private:
    QTimer poll;
};

// Whether anything gave the event loop a turn during a call.
class LoopTurnDetector
{
public:
    // A zero timer fires on the first pass through an event loop, so turned stays false as long as
    // the code under test returns without running one. Check it before any QTRY macro, since those
    // turn the loop themselves.
    LoopTurnDetector()
    {
        QTimer::singleShot(0, &guard, [this] { turned = true; });
    }
    // The context object of the pending shot: if the detector goes first, Qt drops the shot
    // instead of writing to a dead turned.
    QObject guard;
    bool turned = false;
};

const QString empty = QStringLiteral("{}");

// Built through dump() so that key order and escaping match the replies, which the tests compare
// as text.
const QString badPosition = QString::fromStdString(
    json{{"code", "bad-menu-position"},
         {"error", "bad menu position: expected {\"x\":number,\"y\":number} in page coordinates"},
         {"event", "context-menu"},
         {"module", "demo"}}
        .dump());

// The push expected when a menu closes. closedWith("Delete") gives
// {"data":{"action":"Delete"},"event":"context-menu-closed","module":"demo"}; closedWith(nullptr)
// gives "action":null, for a menu closed without a choice.
QString closedWith(const json &action)
{
    return QString::fromStdString(
        json{{"data", {{"action", action}}}, {"event", "context-menu-closed"}, {"module", "demo"}}.dump());
}

void addAction(QMenu *menu, const QString &text, std::function<void()> onTriggered = {})
{
    QAction *action = menu->addAction(text);
    if (onTriggered)
        QObject::connect(action, &QAction::triggered, onTriggered);
}

} // namespace

// QtTest runs init and cleanup around each data row, so a row starts with a fresh dispatcher and
// module. Most tests install a filler, send a request through msgToQt, then let the event loop
// show the menu while a watcher acts on it.
class TestContextMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void dataForms_data();
    void dataForms();
    void emptyMenuIsReleasedWithoutShowing();
    void menuOpensAfterTheReplyAtTheCursor();
    void chosenActionIsReported_data();
    void chosenActionIsReported();
    void chosenByKeyboard();
    void positionInPageCoordinates_data();
    void positionInPageCoordinates();
    void newerMenuDismissesTheOpenOne();
    void menuDeletedWhileOpen();
    void dispatcherDestroyedWhileOpen();
    void dispatcherDestroyedBeforeTheMenuShows();
    void throwingContextMenuReleasesMenu();
    void menusBelongToTheirDocument_data();
    void menusBelongToTheirDocument();

private:
    // Null once a test has deleted it early, which makes the delete in cleanup harmless.
    WebEventDispatch *dispatcher = nullptr;
    ScriptedModule *module = nullptr;
    // Turns null when the menu is destroyed, which is how the tests see that a menu was released.
    QPointer<QMenu> lastMenu;
};

// The module is not deleted by the fixture: it goes with the dispatcher it was added to, as
// dispatcherDestroyedWhileOpen checks.
void TestContextMenu::init()
{
    dispatcher = new WebEventDispatch(nullptr);
    module = new ScriptedModule("demo");
    // Accepts any event and leaves the json alone, so an ordinary event such as ping is answered
    // with the empty reply.
    module->handler = [](const std::string &, json &) { return true; };
    dispatcher->addEventModule(module);
}

void TestContextMenu::cleanup()
{
    delete dispatcher;
    dispatcher = nullptr;
    // Waits for a popup that is still closing, which the next test's watcher would otherwise take
    // for its own.
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

// An object reaches the module as an object; other values arrive as a JSON string holding their
// text, and a string stays as it is. The passed column is the dump of that value, hence the quotes
// inside the literals: 5 becomes "5".
void TestContextMenu::dataForms_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("passed");

    // A missing member and an explicit null look the same to the module: both arrive as the string
    // null.
    QTest::newRow("missing") << "" << R"("null")";
    QTest::newRow("null") << R"(,"data":null)" << R"("null")";
    QTest::newRow("number") << R"(,"data":5)" << R"("5")";
    QTest::newRow("float") << R"(,"data":2.50)" << R"("2.5")";
    QTest::newRow("boolean") << R"(,"data":true)" << R"("true")";
    QTest::newRow("string") << R"(,"data":"abc")" << R"("abc")";
    // The raw literal sends the six characters of the escape, while the expected text holds the
    // decoded letter, since dump() leaves characters beyond ASCII unescaped.
    QTest::newRow("string beyond ASCII") << R"(,"data":"\u00e9")" << QStringLiteral(u"\"\u00e9\"");
    QTest::newRow("array") << R"(,"data":[1, 2])" << R"("[1,2]")";
    // Escaped twice: the array's text already contains quotes and a backslash before the n, and
    // dumping that text as a string puts a backslash before each of them.
    QTest::newRow("array with a string") << R"(,"data":["a\n"])" << "\"[\\\"a\\\\n\\\"]\"";
    QTest::newRow("object") << R"(,"data":{"y":2,"x":1})" << R"({"x":1,"y":2})";
}

void TestContextMenu::dataForms()
{
    QFETCH(QString, data);
    QFETCH(QString, passed);

    // The data column brings its own leading comma, so the row with an empty one still yields
    // valid JSON.
    const QString request = QStringLiteral(R"({"module":"demo","event":"context-menu")") + data + QLatin1Char('}');
    PopupWatcher stray([](QMenu *menu) { menu->close(); });
    QCOMPARE(dispatcher->msgToQt(request), empty);
    QVERIFY(!stray.opened);
    QCOMPARE(module->menuData.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(module->menuData[0].dump()), passed);
    // A context-menu request goes to the menu function and does not also show up as an ordinary
    // event.
    QVERIFY(module->events.empty());
}

void TestContextMenu::emptyMenuIsReleasedWithoutShowing()
{
    module->filler = [this](const json &, QMenu *menu) {
        QVERIFY(menu);
        QVERIFY(menu->actions().isEmpty());
        lastMenu = menu;
    };
    LoopTurnDetector loop;
    PopupWatcher stray([](QMenu *menu) { menu->close(); });
    QSignalSpy pushes(dispatcher, &WebEventDispatch::signalToWeb);

    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu"})")), empty);
    // Must come before the QTRY_COMPARE below, which turns the loop and would set the flag.
    QVERIFY(!loop.turned);
    QCOMPARE(module->menuData.size(), std::size_t(1));
    // The menu was alive in the filler and is gone when the reply returns, so an empty menu is
    // released within the call itself.
    QVERIFY(!lastMenu);
    // Closed as soon as it was asked for, after the reply.
    QVERIFY(pushes.isEmpty());
    QTRY_COMPARE(pushes.size(), 1);
    QCOMPARE(pushes.at(0).at(0).toString(), closedWith(nullptr));
    QVERIFY(!stray.opened);
}

void TestContextMenu::menuOpensAfterTheReplyAtTheCursor()
{
    QCursor::setPos(200, 150);
    // Read back instead of assuming 200, 150, since the platform decides where the cursor really
    // ends up.
    const QPoint cursor = QCursor::pos();
    module->filler = [this](const json &, QMenu *menu) {
        addAction(menu, QStringLiteral("Copy"));
        lastMenu = menu;
    };

    QPoint shownAt;
    QStringList shownActions;
    QString replyWhileOpen;
    QSignalSpy pushes(dispatcher, &WebEventDispatch::signalToWeb);
    PopupWatcher watcher([&](QMenu *menu) {
        // Position and texts are copied here because the menu may be gone by the time the test
        // compares them.
        shownAt = menu->pos();
        for (QAction *action : menu->actions())
            shownActions << action->text();
        // A call made from within the menu's event loop has to be answered at once, not held back
        // until the menu closes.
        replyWhileOpen = dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"ping"})"));
        menu->close();
    });

    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu","data":{}})")), empty);
    QVERIFY(!watcher.opened);
    // On return the filled menu exists but is not shown; it opens on a later turn of the event
    // loop.
    QVERIFY(lastMenu);
    QTRY_COMPARE(pushes.size(), 1);
    QVERIFY(watcher.opened);
    QCOMPARE(pushes.at(0).at(0).toString(), closedWith(nullptr));
    QCOMPARE(shownAt, cursor);
    QCOMPARE(shownActions, QStringList{QStringLiteral("Copy")});
    QCOMPARE(replyWhileOpen, empty);
    QCOMPARE(module->events, std::vector<std::string>{"ping"});
    QTRY_VERIFY(!lastMenu);
}

void TestContextMenu::chosenActionIsReported_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<bool>("inSubmenu");
    QTest::addColumn<QString>("reported");

    QTest::newRow("text") << "Open" << "" << false << "Open";
    // A single & marks the mnemonic and is dropped, and && stands for a literal one: "&Save &&
    // Close" is reported as "Save & Close".
    QTest::newRow("mnemonics are not part of the name") << "&Save && Close" << "" << false << "Save & Close";
    QTest::newRow("object name first") << "&Open" << "open-file" << false << "open-file";
    QTest::newRow("in a submenu") << "Deep" << "" << true << "Deep";
}

void TestContextMenu::chosenActionIsReported()
{
    QFETCH(QString, text);
    QFETCH(QString, objectName);
    QFETCH(bool, inSubmenu);
    QFETCH(QString, reported);

    QStringList chosen;
    module->filler = [&](const json &data, QMenu *menu) {
        const QString target = QString::fromStdString(data.value("target", ""));
        addAction(menu, QStringLiteral("First"));
        QMenu *where = inSubmenu ? menu->addMenu(QStringLiteral("More")) : menu;
        QAction *action = where->addAction(text);
        action->setObjectName(objectName);
        // target is captured by value because the handler runs after the filler has returned, when
        // its locals are gone.
        QObject::connect(action, &QAction::triggered, [&chosen, target] { chosen << target; });
    };
    QSignalSpy pushes(dispatcher, &WebEventDispatch::signalToWeb);
    PopupWatcher watcher([&](QMenu *menu) {
        // Index 0 is "First"; index 1 is the item under test or, in the submenu row, the "More"
        // entry that leads to it.
        QAction *item = menu->actions().at(1);
        if (inSubmenu) {
            menu->setActiveAction(item);
            QTest::keyClick(menu, Qt::Key_Right);
            QMenu *submenu = item->menu();
            // The submenu may open with a delay, and the key press below needs it on screen.
            QTRY_VERIFY(submenu->isVisible());
            submenu->setActiveAction(submenu->actions().at(0));
            QTest::keyClick(submenu, Qt::Key_Return);
        } else {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        }
    });

    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu","data":{"target":"a.txt"}})")),
             empty);
    QTRY_COMPARE(pushes.size(), 1);
    QCOMPARE(chosen, QStringList{QStringLiteral("a.txt")});
    QCOMPARE(pushes.at(0).at(0).toString(), closedWith(reported.toStdString()));
}

void TestContextMenu::chosenByKeyboard()
{
    QStringList chosen;
    module->filler = [&chosen](const json &, QMenu *menu) {
        addAction(menu, QStringLiteral("Open"), [&chosen] { chosen << QStringLiteral("open"); });
        addAction(menu, QStringLiteral("Delete"), [&chosen] { chosen << QStringLiteral("delete"); });
    };
    QSignalSpy pushes(dispatcher, &WebEventDispatch::signalToWeb);
    PopupWatcher watcher([](QMenu *menu) {
        // Picks the second action, so a report that simply named the first one would fail the
        // test.
        menu->setActiveAction(menu->actions().at(1));
        QTest::keyClick(menu, Qt::Key_Return);
    });

    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu"})")), empty);
    QTRY_COMPARE(pushes.size(), 1);
    QCOMPARE(chosen, QStringList{QStringLiteral("delete")});
    QCOMPARE(pushes.at(0).at(0).toString(), closedWith("Delete"));
}

void TestContextMenu::positionInPageCoordinates_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QPoint>("at"); // in the parent widget; (-1, -1) for an error reply

    const QPoint refused(-1, -1);
    QTest::newRow("integers") << R"({"x":30,"y":40})" << QPoint(30, 40);
    // Coordinates are rounded to the nearest pixel, not cut off: 30.4 becomes 30 and 39.6 becomes
    // 40.
    QTest::newRow("fractions") << R"({"x":30.4,"y":39.6})" << QPoint(30, 40);
    QTest::newRow("further members are ignored") << R"({"x":5,"y":6,"z":1})" << QPoint(5, 6);
    // (-2, -2) is a second marker, meaning that the menu is expected at the cursor.
    QTest::newRow("null means the cursor") << "null" << QPoint(-2, -2);
    QTest::newRow("not an object") << "[1,2]" << refused;
    QTest::newRow("missing y") << R"({"x":1})" << refused;
    QTest::newRow("string coordinate") << R"({"x":"1","y":2})" << refused;
    // A valid JSON number, but far beyond the range of int, so it is refused and not converted.
    QTest::newRow("far outside") << R"({"x":1e300,"y":2})" << refused;
}

void TestContextMenu::positionInPageCoordinates()
{
    QFETCH(QString, position);
    QFETCH(QPoint, at);

    QWidget window;
    window.setGeometry(300, 200, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A dispatcher of the window's, as the view's is of the view.
    delete dispatcher;
    // Cleared so that cleanup does not delete it again. The old module went with it, so a new one
    // is made for the local dispatcher.
    dispatcher = nullptr;
    auto *local = new WebEventDispatch(&window);
    module = new ScriptedModule("demo");
    local->addEventModule(module);
    module->filler = [](const json &, QMenu *menu) { addAction(menu, QStringLiteral("Copy")); };
    // Outside the window, which was asked to start at 300, 200, so a menu at the cursor cannot be
    // mistaken for one placed in page coordinates.
    QCursor::setPos(150, 120);

    QPoint shownAt;
    PopupWatcher watcher([&](QMenu *menu) {
        shownAt = menu->pos();
        menu->close();
    });
    const QString reply = local->msgToQt(
        QStringLiteral(R"({"module":"demo","event":"context-menu","position":%1})").arg(position));
    if (at == QPoint(-1, -1)) {
        QCOMPARE(reply, badPosition);
        // The position is checked before the module is asked to fill a menu.
        QVERIFY(module->menuData.empty());
        // Five polling intervals of the watcher, enough for a menu that opened in spite of the
        // error to be noticed.
        QTest::qWait(50);
        QVERIFY(!watcher.opened);
        return;
    }
    QCOMPARE(reply, empty);
    QTRY_VERIFY(watcher.opened);
    // With the window's contents at 300, 200, the position 30, 40 is expected at 330, 240 on the
    // screen.
    QCOMPARE(shownAt, at == QPoint(-2, -2) ? QCursor::pos() : window.mapToGlobal(at));
}

void TestContextMenu::newerMenuDismissesTheOpenOne()
{
    module->filler = [](const json &data, QMenu *menu) {
        addAction(menu, QString::fromStdString(data.get<std::string>()));
    };
    QSignalSpy pushes(dispatcher, &WebEventDispatch::signalToWeb);
    QStringList seen;
    // PopupWatcher stops after one popup, and this test has to follow two in a row.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Skips the ticks while a menu that was already handled is still up, so the second request
        // is sent once.
        if (!menu || (!seen.isEmpty() && seen.back() == menu->actions().at(0)->text()))
            return;
        seen << menu->actions().at(0)->text();
        // Nothing here closes the first menu; that has to follow from the second request, whose
        // reply comes back while the first is still open.
        if (seen.size() == 1) {
            // The page asks for another menu while this one is open.
            QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu","data":"second"})")),
                     empty);
        } else {
            menu->setActiveAction(menu->actions().at(0));
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    poll.start(10);

    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu","data":"first"})")), empty);
    QTRY_COMPARE(pushes.size(), 2);
    QCOMPARE(seen, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // The dismissed menu is reported first, without a choice, so the page gets one closing message
    // per request and in order.
    QCOMPARE(pushes.at(0).at(0).toString(), closedWith(nullptr));
    QCOMPARE(pushes.at(1).at(0).toString(), closedWith("second"));
}

void TestContextMenu::menuDeletedWhileOpen()
{
    module->filler = [](const json &, QMenu *menu) { addAction(menu, QStringLiteral("Copy")); };
    QSignalSpy pushes(dispatcher, &WebEventDispatch::signalToWeb);
    // Deletes the menu from within its own event loop; the page must still be told that it closed.
    PopupWatcher watcher([](QMenu *menu) { delete menu; });

    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu"})")), empty);
    QTRY_COMPARE(pushes.size(), 1);
    QVERIFY(watcher.opened);
    QCOMPARE(pushes.at(0).at(0).toString(), closedWith(nullptr));
}

void TestContextMenu::dispatcherDestroyedWhileOpen()
{
    Graveyard graveyard;
    module->watch(&graveyard, "demo");
    module->filler = [this](const json &, QMenu *menu) {
        addAction(menu, QStringLiteral("Copy"));
        lastMenu = menu;
    };
    PopupWatcher watcher([this, &graveyard](QMenu *) {
        // Runs inside the menu's event loop, so control afterwards returns into a call that began
        // in a dispatcher that no longer exists.
        delete dispatcher;
        dispatcher = nullptr;
        QCOMPARE(graveyard, Graveyard{"demo"});
    });

    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu"})")), empty);
    QTRY_VERIFY(watcher.opened);
    QTRY_VERIFY(!lastMenu);
}

void TestContextMenu::dispatcherDestroyedBeforeTheMenuShows()
{
    module->filler = [this](const json &, QMenu *menu) {
        addAction(menu, QStringLiteral("Copy"));
        lastMenu = menu;
    };
    PopupWatcher stray([](QMenu *menu) { menu->close(); });
    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu"})")), empty);
    QVERIFY(lastMenu);
    delete dispatcher;
    dispatcher = nullptr;
    // Checked without turning the loop: a menu still waiting to open is destroyed together with
    // the dispatcher.
    QVERIFY(!lastMenu);
    QTest::qWait(50);
    QVERIFY(!stray.opened);
}

void TestContextMenu::throwingContextMenuReleasesMenu()
{
    module->filler = [this](const json &, QMenu *menu) {
        addAction(menu, QStringLiteral("Copy"));
        lastMenu = menu;
        // Thrown after the menu was filled and noted in lastMenu, so the test can see that the
        // failure path releases it.
        throw std::runtime_error("no menu today");
    };
    LoopTurnDetector loop;

    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu"})")),
             QStringLiteral(R"({"code":"module-failed","error":"module failed: no menu today","event":"context-menu","module":"demo"})"));
    QVERIFY(!loop.turned);
    QVERIFY(lastMenu.isNull());
    // Without a filler the module leaves the menu empty; the next request then shows that the
    // dispatcher still works after the failure.
    module->filler = {};
    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu"})")), empty);
}

KAVRI_TEST_MAIN(TestContextMenu)
#include "tst_contextmenu.moc"

void TestContextMenu::menusBelongToTheirDocument_data()
{
    QTest::addColumn<bool>("crashed");
    QTest::newRow("renderer died") << true;
    QTest::newRow("next document") << false;
}

// A menu open when its document goes closes, is reported to nobody, and the
// next document's menu resolves with its own choice.
void TestContextMenu::menusBelongToTheirDocument()
{
    QFETCH(bool, crashed);
    module->filler = [](const json &data, QMenu *menu) {
        addAction(menu, QString::fromStdString(data.get<std::string>()));
    };
    Kavri::DocumentLife &life = dispatcher->documents();
    QSignalSpy pushes(dispatcher, &WebEventDispatch::signalToWeb);
    bool closedByItsDocument = false;
    PopupWatcher first([&](QMenu *menu) {
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("old"));
        // A second request of the same document waits behind it, and goes with it.
        QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu","data":"queued"})")),
                 empty);
        // With crashed set the old document ends before the next begins; otherwise begin alone has
        // to retire it and its menu.
        if (crashed)
            life.end(true);
        life.begin(QUrl(QStringLiteral("qrc:/page.html")), true);
        QTRY_VERIFY(!menu->isVisible());
        // Set last, after the menu has gone. The test waits for this and not for first.opened,
        // which is already true before the document changes.
        closedByItsDocument = true;
    });
    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu","data":"old"})")), empty);
    QTRY_VERIFY(closedByItsDocument);
    QTest::qWait(50);
    // Neither the open menu nor the queued one may be reported, as the page that asked for them is
    // gone.
    QCOMPARE(pushes.size(), 0);

    PopupWatcher second([](QMenu *menu) {
        // Had the queued menu outlived its document, it would show up here with the text "queued".
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("new"));
        menu->setActiveAction(menu->actions().at(0));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu","data":"new"})")), empty);
    QTRY_COMPARE(pushes.size(), 1);
    QCOMPARE(pushes.at(0).at(0).toString(), closedWith("new"));
    QVERIFY(second.opened);
}
