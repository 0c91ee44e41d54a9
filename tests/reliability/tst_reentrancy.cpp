// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// While a context menu's nested event loop runs, everything else keeps
// happening: requests, system events, pushes, modules replaced and destroyed
// (the module whose menu is open among them), and finally a menu action that
// closes the window owning the dispatcher with deleteLater. Driven through the
// dispatcher's slots directly, so it runs in the sanitizer build as well.
#include "bridge/webeventdispatch.h"
#include "closingmenumodule.h"
#include "echomodule.h"
#include "kavritest.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

namespace {

int liveModules = 0;

// Echoes, pushes what it echoed, and is counted.
class EchoModule : public KavriTest::EchoModule
{
public:
    explicit EchoModule(std::string name = "echo") : KavriTest::EchoModule(std::move(name)) { ++liveModules; }
    ~EchoModule() override { --liveModules; }
    bool onMessage(const std::string &eventName, json &parameter) override
    {
        KavriTest::EchoModule::onMessage(eventName, parameter);
        send("echoed", parameter["data"]);
        return true;
    }
};

// Counted with the echo modules: none may outlive the window.
class MenuModule : public ClosingMenuModule
{
public:
    explicit MenuModule(QWidget *window) : ClosingMenuModule(window) { ++liveModules; }
    ~MenuModule() override { --liveModules; }
};

class SystemReceiver : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    bool onMessage(const std::string &eventName, json &parameter)
    {
        return eventName == "titlebar-hover" && parameter["data"].is_array();
    }
};

QString request(const json &envelope)
{
    return QString::fromStdString(envelope.dump());
}

} // namespace

class TestReentrancy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everythingGoesOnWhileTheMenuIsOpen();
};

void TestReentrancy::everythingGoesOnWhileTheMenuIsOpen()
{
    QPointer<QWidget> window = new QWidget;
    window->resize(300, 200);
    window->show();
    // Child of the window, as the view's dispatcher is of the view.
    QPointer<WebEventDispatch> dispatch = new WebEventDispatch(window);
    auto *receiver = new SystemReceiver;
    receiver->setParent(window);
    connect(dispatch, SIGNAL(kavriSystemEvent(const std::string&, json&)), receiver,
            SLOT(onMessage(const std::string&, json&)));
    int pushes = 0;
    connect(dispatch, &WebEventDispatch::signalToWeb, this, [&pushes] { ++pushes; });

    dispatch->addEventModule(new EchoModule);
    dispatch->addEventModule(new MenuModule(window));

    int tick = 0, answered = 0, wrong = 0, systemEvents = 0, replaced = 0, destroyed = 0;
    bool menuSeen = false, closeRequested = false;
    QStringList faults;
    const auto expect = [&](const QString &reply, const QString &wanted) {
        ++answered;
        if (reply != wanted) {
            ++wrong;
            if (faults.size() < 5)
                faults << reply + QStringLiteral(" instead of ") + wanted;
        }
    };

    QTimer driver;
    driver.setInterval(0);
    connect(&driver, &QTimer::timeout, this, [&] {
        if (!dispatch || closeRequested)
            return;
        ++tick;
        expect(dispatch->msgToQt(request({{"module", "echo"}, {"event", "e"}, {"data", tick}})),
               QStringLiteral("{\"data\":%1}").arg(tick));
        expect(dispatch->msgToQt(request({{"module", "menu"}, {"event", "x"}})),
               QStringLiteral("{\"error\":\"x have not any handler\"}"));
        // A second context menu without actions returns at once, inside the first.
        expect(dispatch->msgToQt(request({{"module", "echo"}, {"event", "context-menu"}})), QStringLiteral("{}"));
        const json hover = {{"event", "titlebar-hover"}, {"data", json::array()}};
        systemEvents += 2;
        if (!dispatch->sysmsgToQt(request(hover)) || dispatch->sysmsgToQt(request({{"event", "other"}})))
            ++wrong;

        if (tick % 5 == 0) {
            dispatch->addEventModule(new EchoModule);
            ++replaced;
        }
        if (tick % 7 == 0) {
            // Deletes the module whose menu is open.
            dispatch->addEventModule(new MenuModule(window));
            ++replaced;
        }
        if (tick % 11 == 0) {
            auto *hosted = new EchoModule("hosted");
            dispatch->addEventModule(hosted, false);
            expect(dispatch->msgToQt(request({{"module", "hosted"}, {"data", "h"}})), QStringLiteral("{\"data\":\"h\"}"));
            delete hosted;
            ++destroyed;
            expect(dispatch->msgToQt(request({{"module", "hosted"}})),
                   QStringLiteral("{\"error\":\"can't find module handler\"}"));
        }

        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        menuSeen = menuSeen || menu;
        if (menu && tick >= 200) {
            for (QAction *action : menu->actions()) {
                if (action->text() == QLatin1String("Close window"))
                    menu->setActiveAction(action);
            }
            closeRequested = true;
            QTest::keyClick(menu, Qt::Key_Return);
        } else if (tick >= 5000) {
            // No menu ever showed: end the nested loop rather than hang.
            closeRequested = true;
            if (menu)
                menu->close();
        }
    });
    driver.start();

    const QString reply = dispatch->msgToQt(request({{"module", "menu"}, {"event", "context-menu"}}));
    const bool windowGoneAtReply = !window;
    driver.stop();
    QTRY_VERIFY(!window);
    QVERIFY(!dispatch);

    qInfo("while the menu was open: %d ticks, %d requests answered (%d wrong), %d system events, %d pushes, "
          "%d modules replaced, %d host modules destroyed; window %s when the menu request returned",
          tick, answered, wrong, systemEvents, pushes, replaced, destroyed,
          windowGoneAtReply ? "already gone" : "still there");
    QVERIFY(menuSeen);
    QVERIFY2(closeRequested && tick < 5000, "the menu was never closed through its action");
    QCOMPARE(reply, QStringLiteral("{}"));
    QVERIFY2(wrong == 0, qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(liveModules, 0);
}

KAVRI_TEST_MAIN(TestReentrancy)
#include "tst_reentrancy.moc"
