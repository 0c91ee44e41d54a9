// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The window module on a real top-level window. Runs on a display of its own,
// under a window manager when KAVRI_TEST_WINDOW_MANAGER says there is one.

#include <kavri/windowmodule.h>

#include "bridge/webeventdispatch.h"
#include "kavritest.h"
#include "pushtexts.h"

#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtGui/QCloseEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

// "normal", "maximized", "minimized", "fullScreen", or two joined by "+".
Qt::WindowStates statesFrom(const QString &name)
{
    // A part that matches no known name adds no flag, which is how "normal" comes out as
    // WindowNoState. "maximized+minimized" is split in two and gives both flags together.
    Qt::WindowStates states = Qt::WindowNoState;
    for (const QString &part : name.split(QLatin1Char('+'))) {
        if (part == QLatin1String("maximized"))
            states |= Qt::WindowMaximized;
        else if (part == QLatin1String("minimized"))
            states |= Qt::WindowMinimized;
        else if (part == QLatin1String("fullScreen"))
            states |= Qt::WindowFullScreen;
    }
    return states;
}

// All three keys are always written, so a comparison with a reply also catches a flag that should
// have been false. "normal" gives three times false.
json stateJson(const QString &name)
{
    const Qt::WindowStates states = statesFrom(name);
    return {{"fullScreen", states.testFlag(Qt::WindowFullScreen)},
            {"maximized", states.testFlag(Qt::WindowMaximized)},
            {"minimized", states.testFlag(Qt::WindowMinimized)}};
}

// Takes the way a message from the page takes: an envelope as text in, the reply as text out. The
// reply comes back as the return value, so a test can look at the state of things right after it.
json request(WebEventDispatch &dispatch, const std::string &event)
{
    const json envelope = {{"module", "window"}, {"event", event}};
    return json::parse(dispatch.msgToQt(QString::fromStdString(envelope.dump())).toStdString());
}

// Parsing the texts makes comparisons independent of key order and spacing; the pushes keep the
// order in which they were emitted.
std::vector<json> pushes(const QSignalSpy &spy)
{
    std::vector<json> all;
    for (const QString &push : KavriTest::pushTexts(spy))
        all.push_back(json::parse(push.toStdString()));
    return all;
}

json statePush(const json &state)
{
    return {{"data", state}, {"event", "state"}, {"module", "window"}};
}

// A widget that ignores its close event stays open, so the "close" row of requests() can ask for a
// close without losing its window.
class RefusingWindow : public QWidget
{
protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// Answers "count" with how often it was asked: the host's own window request.
class CountShare : public ShareEventModule
{
public:
    // Returning false leaves the event unhandled, which is what "fly" relies on in
    // otherEventsGoToTheShares(). A handled event puts its answer under "response", and the page
    // gets it as "data".
    bool onMessage(const std::string &eventName, json &parameter) override
    {
        if (eventName != "count")
            return false;
        parameter["response"] = ++count;
        return true;
    }
    int count = 0;
};

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. The static helpers are not slots and so are not run as tests.
class TestWindowModule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void requests_data();
    void requests();
    void changesFromOutsideArePushed();
    void windowManagerMaximiseIsPushed();
    void closeComesAfterTheReply();
    void otherEventsGoToTheShares();
    void aGoneWindowIsAnError();
    void dyingWithItsWindow();
    void receiverDeletesDuringTheRequest_data();
    void receiverDeletesDuringTheRequest();

private:
    static bool showAndWait(QWidget &window);
    static bool settle(QWidget &window, Qt::WindowStates states);
};

// Returns false if the window is not exposed before the wait times out, so callers wrap it in
// QVERIFY.
bool TestWindowModule::showAndWait(QWidget &window)
{
    window.setGeometry(200, 200, 400, 300);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// A window manager answers state changes later; let it finish first.
bool TestWindowModule::settle(QWidget &window, Qt::WindowStates states)
{
    window.setWindowState(states);
    QTest::qWait(qEnvironmentVariableIsSet("KAVRI_TEST_WINDOW_MANAGER") ? 300 : 20);
    // The comparison is exact: an extra flag fails as much as a missing one.
    return window.windowState() == states;
}

// Equal "before" and "after" tell requests() to expect no push at all; different ones mean exactly
// one.
void TestWindowModule::requests_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("after");

    QTest::newRow("state") << "normal" << "state" << "normal";
    QTest::newRow("state full screen") << "fullScreen" << "state" << "fullScreen";
    QTest::newRow("maximize") << "normal" << "maximize" << "maximized";
    QTest::newRow("maximize when maximized") << "maximized" << "maximize" << "maximized";
    QTest::newRow("minimize") << "normal" << "minimize" << "minimized";
    // Minimizing adds a flag and does not replace the state, so both are expected to be set
    // afterwards.
    QTest::newRow("minimize keeps maximized") << "maximized" << "minimize" << "maximized+minimized";
    QTest::newRow("restore from maximized") << "maximized" << "restore" << "normal";
    QTest::newRow("restore from minimized") << "minimized" << "restore" << "normal";
    QTest::newRow("restore from full screen") << "fullScreen" << "restore" << "normal";
    QTest::newRow("toggle from normal") << "normal" << "toggle-maximize" << "maximized";
    QTest::newRow("toggle from maximized") << "maximized" << "toggle-maximize" << "normal";
    // Full screen does not count as maximized here: the toggle goes to maximized, not back to
    // normal.
    QTest::newRow("toggle from full screen") << "fullScreen" << "toggle-maximize" << "maximized";
    // The state stays as it was because the reply is made before the window is asked to close.
    QTest::newRow("close") << "normal" << "close" << "normal";
}

// Every request answers the state after it; a change, and only a change, is
// pushed, before the reply.
void TestWindowModule::requests()
{
    QFETCH(QString, before);
    QFETCH(QString, event);
    QFETCH(QString, after);

    RefusingWindow window;
    QVERIFY(showAndWait(window));
    // Must come before the module and the spy exist, or the change into the starting state would
    // be counted among the pushes.
    QVERIFY(settle(window, statesFrom(before)));

    // Declared after the window, so it is destroyed first and takes the module with it while the
    // window still exists.
    WebEventDispatch dispatch(nullptr);
    auto *module = new WindowModule(&window);
    dispatch.addEventModule(module, Kavri::Ownership::ViewOwns);
    QSignalSpy pushed(&dispatch, &WebEventDispatch::signalToWeb);
    std::vector<json> changed;
    connect(module, &WindowModule::stateChanged, this, [&changed](const json &state) { changed.push_back(state); });

    const json reply = request(dispatch, event.toStdString());
    // No event loop runs between the reply and the checks below, so a push that came only later
    // would be missing from them.
    QCOMPARE(reply, json({{"data", stateJson(after)}}));
    QCOMPARE(module->state(), stateJson(after));
    if (before == after) {
        QCOMPARE(pushed.count(), 0);
        QVERIFY(changed.empty());
    } else {
        // Comparing whole lists checks the number as well as the content. For "minimize keeps
        // maximized" that is one push with maximized and minimized true and fullScreen false.
        QCOMPARE(pushes(pushed), std::vector<json>{statePush(stateJson(after))});
        QCOMPARE(changed, std::vector<json>{stateJson(after)});
    }
}

// The host's own calls, or anyone else's, reach the page too.
void TestWindowModule::changesFromOutsideArePushed()
{
    QWidget window;
    QVERIFY(showAndWait(window));
    WebEventDispatch dispatch(nullptr);
    dispatch.addEventModule(new WindowModule(&window), Kavri::Ownership::ViewOwns);
    QSignalSpy pushed(&dispatch, &WebEventDispatch::signalToWeb);

    // The window may pass through states on its way, each pushed in turn.
    window.showFullScreen();
    // Calling back() on an empty list is undefined, so wait for a first push before looking at the
    // last one.
    QTRY_VERIFY(!pushed.isEmpty());
    QTRY_COMPARE(pushes(pushed).back(), statePush(stateJson(QStringLiteral("fullScreen"))));

    // Without this the full screen pushes would satisfy the wait below before the window had
    // changed back.
    pushed.clear();
    window.showNormal();
    QTRY_VERIFY(!pushed.isEmpty());
    QTRY_COMPARE(pushes(pushed).back(), statePush(stateJson(QStringLiteral("normal"))));
}

// A double-click on the window manager's own title bar: no Qt call is involved.
void TestWindowModule::windowManagerMaximiseIsPushed()
{
    if (!qEnvironmentVariableIsSet("KAVRI_TEST_WINDOW_MANAGER"))
        QSKIP("no window manager on this display");
    QWidget window;
    QVERIFY(showAndWait(window));
    // The frame starts above the contents only once the window manager has added its title bar.
    // Before that there is nothing to click on.
    QTRY_VERIFY(window.frameGeometry().top() < window.geometry().top());
    WebEventDispatch dispatch(nullptr);
    dispatch.addEventModule(new WindowModule(&window), Kavri::Ownership::ViewOwns);
    QSignalSpy pushed(&dispatch, &WebEventDispatch::signalToWeb);

    // The middle of the title bar: with a frame top of 170 and a contents top of 200, y is 185.
    const QPoint titleBar((window.frameGeometry().left() + window.frameGeometry().right()) / 2,
                          (window.frameGeometry().top() + window.geometry().top()) / 2);
    const QStringList move{QStringLiteral("mousemove"), QString::number(titleBar.x()), QString::number(titleBar.y())};
    // execute() blocks until the tool ends and returns its exit code, or a negative value if it
    // could not start or crashed, so a missing xdotool fails here. The pointer has to be in place
    // before the click.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), move), 0);
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}),
             0);
    // The new state arrives through the event loop, which this wait keeps running.
    QTRY_VERIFY(window.isMaximized());
    QTRY_VERIFY(!pushed.isEmpty());
    QCOMPARE(pushes(pushed).back(), statePush(stateJson(QStringLiteral("maximized"))));
    // The window manager's confirmation of the same state is not pushed again.
    QTest::qWait(300);
    QCOMPARE(pushed.count(), 1);
}

void TestWindowModule::closeComesAfterTheReply()
{
    // On the heap because WA_DeleteOnClose deletes the widget when it closes; the QPointer then
    // turns null, which is what the last check waits for.
    QPointer<QWidget> window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QVERIFY(showAndWait(*window));
    WebEventDispatch dispatch(nullptr);
    dispatch.addEventModule(new WindowModule(window), Kavri::Ownership::ViewOwns);

    QCOMPARE(request(dispatch, "close"), json({{"data", stateJson(QStringLiteral("normal"))}}));
    // Still open straight after the reply; the close happens once the event loop runs again.
    QVERIFY(window && window->isVisible());
    QTRY_VERIFY(!window);
}

void TestWindowModule::otherEventsGoToTheShares()
{
    QWidget window;
    WebEventDispatch dispatch(nullptr);
    auto *module = new WindowModule(&window);
    module->addShareEventModule(new CountShare);
    dispatch.addEventModule(module, Kavri::Ownership::ViewOwns);

    // The module passes on an event it does not know to its shares. If none takes it either, the
    // reply is an error that names the event and the module.
    QCOMPARE(request(dispatch, "count"), json({{"data", 1}}));
    QCOMPARE(request(dispatch, "fly"), json({{"code", "unhandled-event"},
                                             {"error", "fly have not any handler"},
                                             {"event", "fly"},
                                             {"module", "window"}}));
}

// The host owns the module and the window is closed and deleted before it.
void TestWindowModule::aGoneWindowIsAnError()
{
    auto *window = new QWidget;
    WindowModule module(window);
    WebEventDispatch dispatch(nullptr);
    // The module lives on the stack, so the dispatcher must not delete it. Being declared later,
    // the dispatcher also goes first.
    dispatch.addEventModule(&module, Kavri::Ownership::HostOwns);
    delete window;

    QCOMPARE(module.window(), nullptr);
    // Without a window, state() still gives a complete answer with all flags false, while requests
    // over the dispatcher get an error instead.
    QCOMPARE(module.state(), stateJson(QStringLiteral("normal")));
    for (const char *event : {"state", "maximize", "close"})
        QCOMPARE(request(dispatch, event), json({{"error", "the window is gone"}}));
}

// The usual shape: window > view > dispatcher > module. The module goes while
// its window is being destroyed and must leave it alone.
void TestWindowModule::dyingWithItsWindow()
{
    auto *window = new QWidget;
    auto *dispatch = new WebEventDispatch(window);
    QPointer<WindowModule> module = new WindowModule(window);
    dispatch->addEventModule(module, Kavri::Ownership::ViewOwns);
    QVERIFY(showAndWait(*window));
    // The window is deleted with no event loop run in between, so the state change may still be
    // under way when the module goes.
    window->showMaximized();
    delete window;
    QVERIFY(!module);
}

void TestWindowModule::receiverDeletesDuringTheRequest_data()
{
    QTest::addColumn<bool>("replaceModule");
    QTest::newRow("the view, with its module") << false;
    QTest::newRow("the module, replaced") << true;
}

// A stateChanged() receiver deletes the view (here its dispatcher, which owns
// the module) or replaces the module while the request still runs.
void TestWindowModule::receiverDeletesDuringTheRequest()
{
    QFETCH(bool, replaceModule);
    QWidget window;
    QVERIFY(showAndWait(window));
    auto *dispatch = new WebEventDispatch(nullptr);
    QPointer<WindowModule> module = new WindowModule(&window);
    dispatch->addEventModule(module, Kavri::Ownership::ViewOwns);
    QPointer<WebEventDispatch> alive(dispatch);
    // Runs inside the "maximize" request, so the module, and in the first row the dispatcher too,
    // is destroyed while its own code is still on the call stack. A replacement module has no such
    // receiver, so the later "state" request does not come back here.
    connect(module, &WindowModule::stateChanged, this, [&] {
        if (replaceModule)
            dispatch->addEventModule(new WindowModule(&window), Kavri::Ownership::ViewOwns);
        else
            delete dispatch;
    });

    const json reply = request(*dispatch, "maximize");
    QVERIFY(!module);
    // Both rows get the same error although the window itself lives on: the module that took the
    // request is gone.
    QCOMPARE(reply, json({{"error", "the window is gone"}}));
    QCOMPARE(bool(alive), replaceModule);
    if (alive) {
        // The replacement reports the window as maximized, so the request did take effect. The
        // defaults turn a reply without "data" into false, and so into a failed check, not an
        // exception.
        QCOMPARE(request(*dispatch, "state").value("data", json()).value("maximized", false), true);
        delete dispatch;
    }
}

KAVRI_TEST_MAIN(TestWindowModule)
#include "tst_windowmodule.moc"
