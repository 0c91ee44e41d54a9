// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/webengineview.h>

#include "bridge/webeventdispatch.h"
#include "kavritest.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QtWidgets/QMenu>

#include <memory>

namespace {

// In milliseconds. The waits end as soon as their condition holds, so the generous limit costs
// time only when a test fails.
constexpr int PageTimeout = 30000;

// Answers "ping" with {"n": data.n + 1}.
class PingModule : public EventModule
{
public:
    // "demo" is the module name the test pages put into their requests. Tests with several modules
    // on one view pass other names.
    explicit PingModule(std::string name = "demo") : EventModule(std::move(name)) {}

    bool onMessage(const std::string &eventName, json &parameter) override
    {
        if (eventName != "ping")
            return false;
        // For a request with n = 1 this stores {"n": 2} under "response", and the page receives it
        // as {"data":{"n":2}}.
        parameter["response"] = {{"n", parameter["data"]["n"].get<int>() + 1}};
        return true;
    }
};

// Loads the QWebChannel class from the resources of Qt WebChannel. The page scripts can't reach
// any C++ object without it.
const char *const ChannelScript = R"(<script src="qrc:///qtwebchannel/qwebchannel.js"></script>)";

// Sets the title to "ready" once the channel is up; every push then becomes "push:<text>".
const char *const PushPage = R"(
<script>
new QWebChannel(qt.webChannelTransport, function (channel) {
    channel.objects.WebEventDispatch.signalToWeb.connect(function (text) { document.title = "push:" + text; });
    document.title = "ready";
});
</script>)";

// Asks module "demo" for ping, shows the answer as "answer:<reply>", then every push as PushPage does.
const char *const AskingPushPage = R"(
<script>
new QWebChannel(qt.webChannelTransport, function (channel) {
    const bridge = channel.objects.WebEventDispatch;
    bridge.signalToWeb.connect(function (text) { document.title = "push:" + text; });
    bridge.msgToQt(JSON.stringify({module: "demo", event: "ping", data: {n: 1}}),
                   function (reply) { document.title = "answer:" + reply; });
});
</script>)";

// Takes any JSON as data, so a test can also report an empty array, which clears the regions.
json hover(const json &data)
{
    return {{"event", "titlebar-hover"}, {"data", data}};
}

json region(bool status, int x, int y, int w, int h)
{
    return {{"status", status}, {"x", x}, {"y", y}, {"width", w}, {"height", h}};
}

} // namespace

// A system-event receiver as a host would add one with addSystemEventHandler().
class Receiver : public QObject
{
    Q_OBJECT
public:
    // May stay null; the receiver then just counts calls and gives its answer, without asking a
    // view.
    WebEngineView *view = nullptr;
    // In the view's coordinates; it is mapped to the screen before the question.
    QPoint probe;          // asked of the view while the event is handled
    bool answer = true;
    int calls = 0;
    bool sawDataNull = false;
    bool viewArmed = false;

public Q_SLOTS:
    // This slot is found by its signature, so its name and parameter types have to stay as they
    // are.
    bool onMessage(const std::string &, json &parameter)
    {
        ++calls;
        // contains() has to come first: operator[] on a mutable json object inserts a missing key
        // as null, which would make an absent "data" look like one the view had added.
        sawDataNull = parameter.contains("data") && parameter["data"].is_null();
        // Asking from inside the handler shows what the view knows at that moment, which tells
        // whether its own handler ran before this one.
        if (view)
            viewArmed = view->checkTitleBar(view->mapToGlobal(probe));
        return answer;
    }
};

// Tests a whole view in two ways. Some load a page from writePage(), whose script reports its
// results through document.title, and poll the view's title for them. Others play the page over
// about:blank: sysmsg() enters at the slot the page would call, with JSON text, and systemEvent()
// emits the dispatcher's signal directly. Regions are then checked with checkTitleBar(), which
// takes screen points, hence the mapToGlobal() around view coordinates.
class TestWebEngineView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void firstScriptReachesDispatcher();
    void sendReachesPage();
    void broadcastReachesViewsInCreationOrder();
    void oneModuleServesTwoPages();
    void localStorage_data();
    void localStorage();
    void rightClickOpensNoMenu();
    void unpaintedAreaIsTransparent();
    void pageBackgroundFollowsTheWindow();

    void viewHandlesSystemEventsFirst();
    void receiverAddedTwiceRunsTwice();
    void eventNames_data();
    void eventNames();
    void malformedReportDisarms_data();
    void malformedReportDisarms();
    void regionsFollowTheView();
    void regionsSurviveReload();
    void destructionDeletesOwnedModulesOnly();

private:
    QUrl writePage(const QString &name, const QByteArray &body);
    static WebEventDispatch *dispatcherOf(WebEngineView &view);
    static bool sysmsg(WebEngineView &view, const json &envelope);
    static bool systemEvent(WebEngineView &view, const std::string &eventName, json &envelope);

    // Holds the page files and removes them when the test object goes, so they are there for as
    // long as a view may load or reload them.
    QTemporaryDir dir;
};

// A failure here makes QTest skip the test functions, so they can rely on a usable directory.
void TestWebEngineView::initTestCase()
{
    QVERIFY(dir.isValid());
}

QUrl TestWebEngineView::writePage(const QString &name, const QByteArray &body)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return QUrl();
    file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\">");
    // Goes into the head, before the body, because the inline scripts in the body use QWebChannel
    // as soon as they are parsed.
    file.write(ChannelScript);
    file.write("</head><body>");
    file.write(body);
    file.write("</body></html>");
    // The file is closed and its buffer written out when it goes out of scope on return, before
    // the caller can hand the URL to a view.
    return QUrl::fromLocalFile(file.fileName());
}

// Finds the dispatcher by type among the view's direct children, which keeps it from picking up
// one that sits deeper in the object tree.
WebEventDispatch *TestWebEngineView::dispatcherOf(WebEngineView &view)
{
    return view.findChild<WebEventDispatch *>(QString(), Qt::FindDirectChildrenOnly);
}

bool TestWebEngineView::sysmsg(WebEngineView &view, const json &envelope)
{
    // These tests play the page themselves, over about:blank, which the
    // bridge would refuse.
    view.setOriginCheckEnabled(false);
    // The envelope goes through text as it would from a page. Both dump() and fromStdString() use
    // UTF-8. The result is the answer the page would get.
    return dispatcherOf(view)->sysmsgToQt(QString::fromStdString(envelope.dump()));
}

// Skips the text form and the dispatcher's slot. The envelope is passed by reference, so a test
// can see what the handlers wrote into it. With several receivers, the value of an emitted signal
// is that of the last one called.
bool TestWebEngineView::systemEvent(WebEngineView &view, const std::string &eventName, json &envelope)
{
    // As the dispatcher tells its receivers, the view's own handler first.
    return Q_EMIT dispatcherOf(view)->kavriSystemEvent(eventName, envelope);
}

void TestWebEngineView::firstScriptReachesDispatcher()
{
    // Runs while the page is still parsing: the channel must be there already.
    const QUrl url = writePage(QStringLiteral("first.html"), R"(
<script>
if (typeof qt === "undefined" || !qt.webChannelTransport) {
    document.title = "no transport";
} else {
    new QWebChannel(qt.webChannelTransport, function (channel) {
        var d = channel.objects.WebEventDispatch;
        d.msgToQt(JSON.stringify({module: "demo", event: "ping", data: {n: 1}}), function (reply) {
            var hover = {event: "titlebar-hover", data: [{status: true, x: 0, y: 0, width: 200, height: 30}]};
            d.sysmsgToQt(JSON.stringify(hover), function (handled) {
                document.title = reply + " " + handled;
            });
        });
    });
}
</script>)");
    WebEngineView view(url);
    // Adding the module after the constructor is early enough: the page loads asynchronously, and
    // its script can't run before the event loop does in the wait below.
    view.addEventModule(new PingModule);
    // The script sends its second call from the reply to the first, so this one title proves both:
    // the module's answer, then a blank, then the answer to the region report.
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral(R"({"data":{"n":2}} true)"), PageTimeout);
    // (100, 10) lies in the 200 by 30 bar that the page reported, so the regions have arrived in
    // the view as well.
    QVERIFY(view.checkTitleBar(view.mapToGlobal(QPoint(100, 10))));
}

void TestWebEngineView::sendReachesPage()
{
    WebEngineView view(writePage(QStringLiteral("send.html"), PushPage));
    auto *module = new PingModule;
    view.addEventModule(module);
    // The page connects to signalToWeb just before it sets this title. Waiting for it makes sure
    // that someone listens when the first push goes out.
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("ready"), PageTimeout);

    module->send("tick", json(5));
    // The keys arrive in alphabetical order, so the push can be compared as plain text.
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral(R"(push:{"data":5,"event":"tick","module":"demo"})"),
                              PageTimeout);
    // Sent without data, the push has no "data" key at all rather than a null one.
    module->send("tock");
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral(R"(push:{"event":"tock","module":"demo"})"),
                              PageTimeout);
}

// The module is registered with the second view only, yet its broadcast reaches both. The first
// view comes first because it was created first, not because of any registration.
void TestWebEngineView::broadcastReachesViewsInCreationOrder()
{
    const QUrl url = writePage(QStringLiteral("broadcast.html"), PushPage);
    auto first = std::make_unique<WebEngineView>(url);
    WebEngineView second(url);
    auto *module = new PingModule;
    second.addEventModule(module);
    QTRY_COMPARE_WITH_TIMEOUT(first->title(), QStringLiteral("ready"), PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(second.title(), QStringLiteral("ready"), PageTimeout);

    QStringList order;
    // These connections are direct, so the order is complete when broadcast() returns and can be
    // compared without waiting. The titles need polling, as the pages run in another process.
    connect(dispatcherOf(*first), &WebEventDispatch::signalToWeb, this, [&] { order << "first"; });
    connect(dispatcherOf(second), &WebEventDispatch::signalToWeb, this, [&] { order << "second"; });

    module->broadcast("hello", json(1));
    QCOMPARE(order, QStringList({"first", "second"}));
    const QString push = QStringLiteral(R"(push:{"data":1,"event":"hello","module":"*"})");
    QTRY_COMPARE_WITH_TIMEOUT(first->title(), push, PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(second.title(), push, PageTimeout);

    // With the first view gone, a broadcast must go to the remaining one and not touch the
    // destroyed one.
    first.reset();
    order.clear();
    module->broadcast("again");
    QCOMPARE(order, QStringList({"second"}));
    QTRY_COMPARE_WITH_TIMEOUT(second.title(), QStringLiteral(R"(push:{"event":"again","module":"*"})"),
                              PageTimeout);
}

// One instance on two views answers both; the views own it together, so
// one going leaves it working on the other.
void TestWebEngineView::oneModuleServesTwoPages()
{
    const QUrl url = writePage(QStringLiteral("twoviews.html"), AskingPushPage);
    auto first = std::make_unique<WebEngineView>(url);
    auto second = std::make_unique<WebEngineView>(url);
    // Becomes null when the module is deleted, which is how the test sees the moment its last
    // owner goes.
    const QPointer<EventModule> module = new PingModule;
    first->addEventModule(module, Kavri::Ownership::ViewOwns);
    second->addEventModule(module, Kavri::Ownership::ViewOwns);
    const QString answered = QStringLiteral(R"(answer:{"data":{"n":2}})");
    QTRY_COMPARE_WITH_TIMEOUT(first->title(), answered, PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(second->title(), answered, PageTimeout);

    // Its pushes go to the view that registered it last, and once that view
    // is gone, to the one before.
    module->send("tick", json(5));
    QTRY_COMPARE_WITH_TIMEOUT(second->title(), QStringLiteral(R"(push:{"data":5,"event":"tick","module":"demo"})"),
                              PageTimeout);
    // The second page has already shown the push, while the first still has its old answer: send()
    // goes to one view, unlike broadcast().
    QCOMPARE(first->title(), answered);

    // One of two owners goes. The module must survive, since the first view still owns it and has
    // to get its next push.
    second.reset();
    QVERIFY(module);
    module->send("tock");
    QTRY_COMPARE_WITH_TIMEOUT(first->title(), QStringLiteral(R"(push:{"event":"tock","module":"demo"})"),
                              PageTimeout);
    // The last owner deletes the module. Had the second view done so before, this would delete it
    // twice.
    first.reset();
    QVERIFY(!module);
}

void TestWebEngineView::localStorage_data()
{
    QTest::addColumn<bool>("turnedOn");
    QTest::newRow("off by default") << false;
    // The one line the README gives, right after the constructor.
    QTest::newRow("turned on after construction") << true;
}

// The page tells three outcomes apart: storage that works, a null object, and an exception on
// access. A write followed by a read proves that storage is usable, not merely present.
void TestWebEngineView::localStorage()
{
    QFETCH(bool, turnedOn);
    const QUrl url = writePage(QStringLiteral("storage.html"), R"(
<script>
try {
    var s = window.localStorage;
    if (s === null) {
        document.title = "null";
    } else {
        s.setItem("k", "v");
        document.title = "usable:" + s.getItem("k");
    }
} catch (e) {
    document.title = "throws";
}
</script>)");
    WebEngineView view(url);
    if (turnedOn)
        view.page()->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    QVERIFY(loaded.wait(PageTimeout));
    if (turnedOn)
        QCOMPARE(view.title(), QStringLiteral("usable:v"));
    else
        QVERIFY2(view.title() == QLatin1String("null") || view.title() == QLatin1String("throws"),
                 qPrintable(view.title()));
}

void TestWebEngineView::rightClickOpensNoMenu()
{
    const QUrl url = writePage(QStringLiteral("menu.html"),
                               R"(<p style="font-size:40px">Some text to click on</p>
<script>document.addEventListener("contextmenu", function () { document.title = "contextmenu"; });</script>)");

    // The same click on a plain view opens the built-in menu, so the check below can fail.
    const auto rightClick = [&](QWebEngineView &view) {
        QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The load may already have finished while the window was being exposed. Waiting then
        // would be for a second signal that never comes.
        if (loaded.isEmpty())
            QVERIFY(loaded.wait(PageTimeout));
        // The page's input goes to this inner widget and not to the view itself, and it may not
        // exist right after loading.
        QTRY_VERIFY_WITH_TIMEOUT(view.focusProxy(), PageTimeout);
        // Chromium may drop input that arrives before its first frame.
        QTest::qWait(500);
        QTest::mouseClick(view.focusProxy(), Qt::RightButton, Qt::NoModifier, QPoint(60, 30));
        // The title proves that the click reached the page. Without this check a lost click would
        // look just like a suppressed menu.
        QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("contextmenu"), PageTimeout);
        // A menu would open slightly after the page's own event, so it gets time to appear before
        // the caller looks for it.
        QTest::qWait(500);
    };

    {
        QWebEngineView plain;
        plain.load(url);
        rightClick(plain);
        // A QVERIFY that fails inside the lambda leaves only the lambda, so the test has to ask
        // for the failure and stop by itself.
        if (QTest::currentTestFailed())
            return;
        QWidget *popup = QApplication::activePopupWidget();
        QVERIFY2(qobject_cast<QMenu *>(popup), "a plain view should have opened its menu");
        // An open popup would still be the active one during the check on the second view and make
        // it fail.
        popup->close();
    }

    WebEngineView view(url);
    rightClick(view);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    // A menu object may exist as long as it isn't shown, so the children are checked for
    // visibility and not for absence.
    const QList<QMenu *> menus = view.findChildren<QMenu *>();
    for (QMenu *menu : menus)
        QVERIFY(!menu->isVisible());
}

void TestWebEngineView::unpaintedAreaIsTransparent()
{
    QWidget parent;
    // Fills the parent with the palette's red, which is what has to show wherever the page paints
    // nothing.
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    parent.setPalette(palette);
    parent.resize(300, 200);

    // Only the top-left corner is painted; the rest of the page paints nothing.
    const QUrl url = writePage(QStringLiteral("transparent.html"),
                               R"(<div style="position:fixed;left:0;top:0;width:60px;height:60px;background:#0000ff"></div>)");
    auto *view = new WebEngineView(url, &parent);
    view->setGeometry(0, 0, 300, 200);
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    if (loaded.isEmpty())
        QVERIFY(loaded.wait(PageTimeout));

    // The screen holds what the user sees; the painted corner shows the grab includes the page.
    const auto pixel = [&](QPoint at) {
        const QImage image = parent.screen()->grabWindow(parent.winId()).toImage();
        // The grab is in device pixels while the points are logical: at a ratio of 2, (30, 30) is
        // read at (60, 60).
        return image.pixelColor(at * image.devicePixelRatio());
    };
    // The blue corner is polled first, since the page's frame may reach the screen after the load
    // has finished. Once it is visible, the red points can be read without waiting.
    QTRY_COMPARE_WITH_TIMEOUT(pixel(QPoint(30, 30)), QColor(0, 0, 255), PageTimeout);
    QCOMPARE(pixel(QPoint(150, 100)), QColor(255, 0, 0));
    QCOMPARE(pixel(QPoint(290, 190)), QColor(255, 0, 0));

    // As a window of its own the view asks for an alpha channel, which a
    // compositor needs to show the desktop through it.
    WebEngineView window(url);
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // windowHandle() is null until the native window exists, so the view has to be shown before
    // its format can be asked for.
    QVERIFY(window.windowHandle()->format().hasAlpha());
}

// Qt 6 shows nothing of a transparent page that paints its own background
// unless the window has an alpha channel, so the page is transparent only
// there; Qt 5 shows it everywhere.
void TestWebEngineView::pageBackgroundFollowsTheWindow()
{
    const bool qt6 = QT_VERSION_MAJOR >= 6;
    QWidget opaque;
    QPalette palette = opaque.palette();
    palette.setColor(QPalette::Window, QColor(10, 120, 200));
    opaque.setPalette(palette);
    auto *view = new WebEngineView(QUrl(QStringLiteral("about:blank")), &opaque);
    opaque.show();
    QVERIFY(QTest::qWaitForWindowExposed(&opaque));
    QCOMPARE(view->page()->backgroundColor(), qt6 ? QColor(10, 120, 200) : QColor(Qt::transparent));

    // The window's colour changes: the page's follows.
    palette.setColor(QPalette::Window, QColor(200, 30, 40));
    opaque.setPalette(palette);
    // Compared without waiting: the page's colour has to change while setPalette() is still
    // running.
    QCOMPARE(view->page()->backgroundColor(), qt6 ? QColor(200, 30, 40) : QColor(Qt::transparent));

    // Moved into a translucent window and shown there.
    QWidget translucent;
    translucent.setAttribute(Qt::WA_TranslucentBackground);
    view->setParent(&translucent);
    // setParent() hides a widget that moves to another parent, so it has to be shown again
    // explicitly.
    view->show();
    translucent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&translucent));
    QCOMPARE(view->page()->backgroundColor(), QColor(Qt::transparent));

    // A new page gets the same.
    view->setPage(new QWebEnginePage(view));
    QCOMPARE(view->page()->backgroundColor(), QColor(Qt::transparent));
    view->setParent(&opaque);
    view->show();
    // Back in the opaque window, the colour must be the current one, (200, 30, 40), and not the
    // one the view had when it was created there.
    QCOMPARE(view->page()->backgroundColor(), qt6 ? QColor(200, 30, 40) : QColor(Qt::transparent));
}

void TestWebEngineView::viewHandlesSystemEventsFirst()
{
    WebEngineView view(QUrl(QStringLiteral("about:blank")));
    Receiver receiver;
    receiver.view = &view;
    receiver.probe = QPoint(10, 10);
    view.addSystemEventHandler(&receiver);

    // The receiver already finds the regions taken in.
    QVERIFY(sysmsg(view, hover(json::array({region(true, 0, 0, 100, 20)}))));
    QCOMPARE(receiver.calls, 1);
    // The receiver asked for (10, 10) during the event, and the answer was already that of the new
    // 100 by 20 bar.
    QVERIFY(receiver.viewArmed);

    // The view adds the missing "data" before the receiver looks.
    QVERIFY(sysmsg(view, {{"event", "titlebar-hover"}}));
    QVERIFY(receiver.sawDataNull);
    // The added null counts as a report of no regions, so the bar from the first event is gone by
    // the time the receiver asks.
    QVERIFY(!receiver.viewArmed);

    // The last receiver's answer is the page's.
    receiver.answer = false;
    // The view does handle this event, yet the page gets false, because the receiver runs after it
    // and its answer replaces the view's.
    QVERIFY(!sysmsg(view, hover(json::array())));
    receiver.answer = true;
    QVERIFY(sysmsg(view, {{"event", "other"}}));
    // One call for each of the four events sent above, whether or not the view handled them
    // itself.
    QCOMPARE(receiver.calls, 4);
}

void TestWebEngineView::receiverAddedTwiceRunsTwice()
{
    WebEngineView view(QUrl(QStringLiteral("about:blank")));
    // Only the view: it answers nothing but its own event.
    QVERIFY(!sysmsg(view, {{"event", "other"}}));

    Receiver receiver;
    view.addSystemEventHandler(&receiver);
    // Adding the same receiver again makes a second connection instead of being ignored, so one
    // event calls it twice.
    view.addSystemEventHandler(&receiver);
    QVERIFY(sysmsg(view, {{"event", "other"}}));
    QCOMPARE(receiver.calls, 2);
}

void TestWebEngineView::eventNames_data()
{
    QTest::addColumn<QByteArray>("eventName");
    QTest::addColumn<bool>("handled");

    // Only the exact name may count. The other rows differ in case, by a trailing blank or by
    // length.
    QTest::newRow("exact") << QByteArray("titlebar-hover") << true;
    QTest::newRow("capital first letter") << QByteArray("Titlebar-hover") << false;
    QTest::newRow("trailing blank") << QByteArray("titlebar-hover ") << false;
    QTest::newRow("prefix") << QByteArray("titlebar") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestWebEngineView::eventNames()
{
    QFETCH(QByteArray, eventName);
    QFETCH(bool, handled);

    WebEngineView view(QUrl(QStringLiteral("about:blank")));
    json bar = hover(json::array({region(true, 0, 0, 100, 20)}));
    // Arms the view with a bar 100 wide, so that the next report is told from it by its width of
    // 200.
    QVERIFY(systemEvent(view, "titlebar-hover", bar));

    // A wider bar; if taken in, (150, 10) is in it.
    json wider = hover(json::array({region(true, 0, 0, 200, 20)}));
    const json sent = wider;
    // No other receiver is connected, so this answer is the view's own.
    QCOMPARE(systemEvent(view, eventName.toStdString(), wider), handled);
    // x = 50 is in both the old and the new bar, so this holds either way: an event that isn't the
    // view's must leave the old regions in place.
    QVERIFY(view.checkTitleBar(view.mapToGlobal(QPoint(50, 10))));
    QCOMPARE(view.checkTitleBar(view.mapToGlobal(QPoint(150, 10))), handled);
    if (!handled)
        QCOMPARE(wider, sent);
}

void TestWebEngineView::malformedReportDisarms_data()
{
    QTest::addColumn<QByteArray>("report");

    // The first item is valid and contains the point asked later, so keeping the good part of a
    // bad report would be noticed.
    QTest::newRow("bad second item")
        << QByteArray(R"({"event":"titlebar-hover","data":[{"status":true,"x":0,"y":0,"width":800,"height":32},{"status":1,"x":0,"y":0,"width":1,"height":1}]})");
    QTest::newRow("data a string") << QByteArray(R"({"event":"titlebar-hover","data":"[]"})");
    QTest::newRow("float out of range")
        << QByteArray(R"({"event":"titlebar-hover","data":[{"status":true,"x":0,"y":0,"width":1e10,"height":32}]})");
    QTest::newRow("coordinate missing")
        << QByteArray(R"({"event":"titlebar-hover","data":[{"status":true,"x":0,"y":0,"width":800}]})");
}

void TestWebEngineView::malformedReportDisarms()
{
    QFETCH(QByteArray, report);

    WebEngineView view(QUrl(QStringLiteral("about:blank")));
    // Arms the view, so that a false answer below means the bad report has cleared the regions. It
    // also turns the origin check off for this view, which the direct call to sysmsgToQt() below
    // needs.
    QVERIFY(sysmsg(view, hover(json::array({region(true, 0, 0, 800, 32)}))));

    bool answer = true;
    try {
        answer = dispatcherOf(view)->sysmsgToQt(QString::fromUtf8(report));
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    QVERIFY(!answer);
    QVERIFY(!view.checkTitleBar(view.mapToGlobal(QPoint(10, 10))));

    // Called directly, with an envelope that is not even an object.
    json notAnObject = json::array({1, 2});
    // Goes past the dispatcher's slot, so the view's handler itself has to cope with [1, 2] as the
    // envelope: it must return false and not throw.
    QVERIFY(!systemEvent(view, "titlebar-hover", notAnObject));
}

void TestWebEngineView::regionsFollowTheView()
{
    WebEngineView view(QUrl(QStringLiteral("about:blank")));
    view.setGeometry(100, 100, 400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    json bar = hover(json::array({region(true, 0, 0, 400, 30)}));
    QVERIFY(systemEvent(view, "titlebar-hover", bar));
    // Keeps the screen position: with the view at (100, 100) this is (110, 110).
    const QPoint before = view.mapToGlobal(QPoint(10, 10));
    QVERIFY(view.checkTitleBar(before));

    view.move(500, 400);
    // The window system may carry out the move later, so the position is polled before the regions
    // are asked again.
    QTRY_COMPARE(view.mapToGlobal(QPoint(0, 0)), QPoint(500, 400));
    // Regions are held in the view's coordinates, so the same inner point matches at the new place
    // without another report.
    QVERIFY(view.checkTitleBar(view.mapToGlobal(QPoint(10, 10))));
    // The old screen point is now left of and above the view.
    QVERIFY(!view.checkTitleBar(before));
}

void TestWebEngineView::regionsSurviveReload()
{
    WebEngineView view(writePage(QStringLiteral("reload.html"), "<p>page</p>"));
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    QVERIFY(loaded.wait(PageTimeout));
    QVERIFY(sysmsg(view, hover(json::array({region(true, 0, 0, 400, 30)}))));

    view.reload();
    // The spy still holds the first signal, but wait() returns only for a new one, which here is
    // the end of the reload.
    QVERIFY(loaded.wait(PageTimeout));
    // This page reports no regions itself, so the ones still matching are those from before the
    // reload: loading alone doesn't clear them.
    QVERIFY(view.checkTitleBar(view.mapToGlobal(QPoint(10, 10))));
}

void TestWebEngineView::destructionDeletesOwnedModulesOnly()
{
    auto view = std::make_unique<WebEngineView>(QUrl(QStringLiteral("about:blank")));
    // Passed without an ownership argument below; the view is expected to take such a module over.
    QPointer<EventModule> byDefault = new PingModule("a");
    QPointer<EventModule> owned = new PingModule("b");
    auto hostOwned = std::make_unique<PingModule>("c");
    // The unique_ptr owns this module and the QPointer only watches it. If the view deleted it
    // too, it would be deleted twice.
    QPointer<EventModule> borrowed = hostOwned.get();
    view->addEventModule(byDefault);
    view->addEventModule(owned, Kavri::Ownership::ViewOwns);
    view->addEventModule(hostOwned.get(), Kavri::Ownership::HostOwns);
    // The former flag means the same, and the former handler name still connects.
    QPointer<EventModule> ownedByFlag = new PingModule("d");
    auto hostOwnedByFlag = std::make_unique<PingModule>("e");
    QPointer<EventModule> borrowedByFlag = hostOwnedByFlag.get();
    Receiver receiver;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    view->addEventModule(ownedByFlag, true);
    // false corresponds to Ownership::HostOwns, and true in the call before to ViewOwns.
    view->addEventModule(hostOwnedByFlag.get(), false, {});
    view->addSystemEventHandle(&receiver);
    QT_WARNING_POP
    QVERIFY(sysmsg(*view, {{"event", "x"}}));
    QCOMPARE(receiver.calls, 1);

    // Goes before the two host-owned modules do, so what is still alive afterwards was spared by
    // the view.
    view.reset();
    QVERIFY(byDefault.isNull());
    QVERIFY(owned.isNull());
    QVERIFY(!borrowed.isNull());
    QVERIFY(ownedByFlag.isNull());
    QVERIFY(!borrowedByFlag.isNull());
}

KAVRI_TEST_MAIN(TestWebEngineView)
#include "tst_webengineview.moc"
