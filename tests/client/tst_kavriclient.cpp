// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/commandmodule.h>
#include <kavri/deferredreply.h>
#include <kavri/signaleventmodule.h>
#include <kavri/webengineview.h>

#include "bridge/webeventdispatch.h"
#include "bulk/blobreader.h"
#include "bulk/bulkbodies.h"
#include "kavritest.h"
#include "pagescript.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QtWidgets/QMenu>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// In milliseconds; the limit for one script run and for one wait on a load, a report or an
// outcome.
constexpr int Timeout = 30000;

// Fills a menu with two actions unless the data asks for none; a chosen
// action is pushed back to the page as "chosen".
class MenuModule : public EventModule
{
public:
    MenuModule() : EventModule("menu") {}

    // Set by every call to contextMenu(), including the calls that leave the menu empty.
    json lastData;

    void contextMenu(const json &data, QMenu *menu) override
    {
        lastData = data;
        // value() throws on JSON that is not an object, so the type is tested first. Data of other
        // types, null included, gets the full menu.
        if (data.is_object() && data.value("empty", false))
            return;
        for (const char *name : {"first", "second"}) {
            QAction *action = menu->addAction(QString::fromLatin1(name));
            const std::string chosen = name;
            // The push goes out while the action is being triggered.
            // contextMenuResolvesWithTheChoice() relies on that: it expects "chosen" in the page
            // before the menu request resolves.
            QObject::connect(action, &QAction::triggered, [this, chosen] { send("chosen", {{"action", chosen}}); });
        }
    }
};

// Takes every reply and answers it later, as the event says; "data" is the
// delay in milliseconds.
class LaterModule : public EventModule
{
public:
    LaterModule() : EventModule("later") {}
    ~LaterModule() override
    {
        // Destroying a std::thread that is still joinable ends the program, so the workers are
        // joined before the vector goes. The destructor therefore takes as long as the slowest
        // worker still sleeping.
        for (std::thread &worker : workers)
            worker.join();
    }

    bool onMessage(const std::string &event, json &envelope) override
    {
        // operator[] adds a null "data" if the page sent none, which then falls back to 30. For
        // "echo-big" the number is a repeat count and not a time.
        const int delay = envelope["data"].is_number_integer() ? envelope["data"].get<int>() : 30;
        // The reply is taken before the event name is looked at, so each branch below owns it and
        // has to answer it, keep it or let it go.
        DeferredReply reply = DeferredReply::take(envelope);
        if (event == "worker") {
            // The reply moves into the thread, which answers from outside the GUI thread. The
            // thread object stays in workers so that the destructor can join it.
            workers.emplace_back([reply = std::move(reply), delay]() mutable {
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                reply.answer("from a worker");
            });
        } else if (event == "echo-big") {
            // delay times é, ", \ and U+1F600 then x: what the page's request for it sends.
            std::string big;
            // One repeat is 2 + 1 + 1 + 4 = 8 bytes of UTF-8. The page asks for 200 * 1024
            // repeats, which with the final x makes 1638401 bytes.
            for (int i = 0; i < delay; ++i)
                big += "\xc3\xa9\"\\\xf0\x9f\x98\x80";
            big += 'x';
            // A zero timer fires from the event loop, so the answer comes after onMessage() has
            // returned. The shared_ptr keeps the lambda copyable and lets it change the reply
            // without being mutable.
            QTimer::singleShot(0, this, [shared = std::make_shared<DeferredReply>(std::move(reply)), big] {
                shared->answer(big);
            });
        } else if (event == "never") {
            // Kept alive on purpose: a reply that is destroyed unanswered rejects the request, as
            // "drop" shows, and the timeout and abort tests need one that stays open.
            kept.push_back(std::move(reply));
        } else {
            // The remaining names share one timer and differ in what they do when it fires. A name
            // that matches none of them leaves the reply unanswered when the lambda is destroyed,
            // which amounts to "drop".
            auto shared = std::make_shared<DeferredReply>(std::move(reply));
            QTimer::singleShot(delay, this, [shared, event] {
                if (event == "timer") {
                    shared->answer({{"after", "timer"}});
                } else if (event == "error") {
                    shared->fail("late failure");
                } else if (event == "coded") {
                    shared->fail(CommandError("EBUSY", "late and busy"));
                } else if (event == "twice") {
                    // The row "answered twice" expects the page to see 1, so the second call must
                    // have no effect.
                    shared->answer(1);
                    shared->answer(2);
                } else if (event == "drop") {
                    // Moves the reply into a local that dies at the closing brace without an
                    // answer. The page is then expected to get "request abandoned" with the code
                    // "request-abandoned".
                    DeferredReply dropped(std::move(*shared));
                }
            });
        }
        return true;
    }

private:
    std::vector<std::thread> workers;
    std::vector<DeferredReply> kept;
};

// Builds the outcome text that run() yields when the call threw a KavriError. A null module, event
// or code leaves that member out, because JSON.stringify in run() drops members that are
// undefined. For example, ("busy", "busy", "t", "fail-string") gives an "err" with name, message,
// error, module, event and the two true flags, but no "code".
QString rejection(const char *message, const json &error, const json &module, const json &event,
                  const char *code = nullptr)
{
    json err = {{"name", "KavriError"}, {"message", message}, {"error", error},
                {"isKavriError", true}, {"isError", true}};
    if (!module.is_null())
        err["module"] = module;
    if (!event.is_null())
        err["event"] = event;
    if (code)
        err["code"] = code;
    return QString::fromStdString(json({{"err", err}}).dump());
}

// Turns text into a JavaScript string literal by way of JSON, quotes included: #title becomes
// "#title". This lets a selector be pasted into a script without escaping it by hand.
QString jsString(const QString &text)
{
    return QString::fromStdString(json(text.toStdString()).dump());
}

} // namespace

namespace QTest {
// QCOMPARE calls this to print the two values when they differ. The specialisation has to stand
// before the first comparison of json values. QTest frees the result with delete[], which is why
// qstrdup makes the copy.
template<>
char *toString(const json &value)
{
    return qstrdup(value.dump().c_str());
}
} // namespace QTest

// Tests the page's kavri object against a real view, from both ends: run() executes JavaScript in
// the page and brings its result back as JSON, while the modules and the recorded system events
// show what reached the host. initTestCase() builds one view that most tests share, so a test that
// alters the page or the dispatcher has to put it back, usually before its checks, because a
// failed check returns at once. Tests that count title bar reports call settle() first. Tests that
// need a broken page or one without a channel create their own.
class TestKavriClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void requests_data();
    void requests();
    void deferredRequests_data();
    void deferredRequests();
    void requestsSettleWhateverThePageDidToItsGlobals_data();
    void requestsSettleWhateverThePageDidToItsGlobals();
    void pageBrokenBeforeTheChannelConnects_data();
    void pageBrokenBeforeTheChannelConnects();
    void slowRequestLeavesOthersAnswered();
    void uploadsTakeTheBlobOrParts();
    void largeRequestsLeaveTheChannel_data();
    void largeRequestsLeaveTheChannel();
    void requestsInOneTurnSettleAsAlone();
    void largeTextsComeFromTheBulkScheme();
    void pushesAndUnsubscribe();
    void pushesFromAWorkerThreadArriveInOrder();
    void pushesOfOneTurnTravelTogether();
    void systemEvents_data();
    void systemEvents();
    void contextMenuResolvesWithTheChoice();
    void pageRunsWhileTheMenuIsOpen();
    void regionsMatchCheckTitleBar_data();
    void regionsMatchCheckTitleBar();
    void pointerReportsTheBarUnderIt();
    void maximizeButtonIsMarked();
    void layoutChangeIsReported();
    void disablingStopsReports();
    void readyRejectsWithoutChannel_data();
    void readyRejectsWithoutChannel();

private:
    QVariant js(QWebEnginePage *page, const QString &code);
    json run(const QString &body, QWebEnginePage *page = nullptr);
    QPoint viewPoint(const QString &selector, const QString &pointExpr);
    // Takes a position in the view, such as viewPoint() returns, and maps it because
    // checkTitleBar() is asked in global coordinates.
    bool askView(QPoint viewPos) { return view->checkTitleBar(view->mapToGlobal(viewPos)); }
    int reportCount() const { return int(reports.size()); }
    // "after" has to be a count taken before the action that causes the report. Taken later, it
    // could already include that report and the wait would run into the timeout.
    bool waitForReport(int after) { return QTest::qWaitFor([&] { return reportCount() > after; }, Timeout); }
    void settle();

    // The view is given ownership of the modules that the raw pointers below refer to, so those
    // pointers are good only until cleanupTestCase() resets it.
    std::unique_ptr<WebEngineView> view;
    SignalEventModule *requestModule = nullptr;
    EventModule *clock = nullptr;
    MenuModule *menuModule = nullptr;
    // Every system event as the host received it, "titlebar-hover" included.
    std::vector<json> systemEnvelopes;
    // The data of the "titlebar-hover" events alone, oldest first. It is never cleared, so tests
    // compare counts before and after, or look at back() for the latest.
    std::vector<json> reports;
    // Numbers the window variables that run() stores its results in.
    int runs = 0;
};

QVariant TestKavriClient::js(QWebEnginePage *page, const QString &code)
{
    return KavriTest::runScript(page, code, Timeout);
}

// Runs body as an async function in the page. The outcome is {"ok": value},
// {} for undefined, or {"err": {...}} describing what it threw.
json TestKavriClient::run(const QString &body, QWebEnginePage *page)
{
    // Without a page the shared view is meant; readyRejectsWithoutChannel() passes a page of its
    // own.
    if (!page)
        page = view->page();
    // A fresh name per run, __run1, __run2 and so on. If a run times out and finishes later, its
    // result lands in its own variable and is not mistaken for that of a later run.
    const QString slot = QStringLiteral("__run%1").arg(++runs);
    // The script does not hand back the promise's value, so both ways out store JSON text in the
    // window for the poll below. arg() with two arguments fills the places in one pass, so a "%2"
    // inside body would stay as it is. The typeof test allows for pages where kavri was never
    // defined.
    const QString script = QStringLiteral(R"(
        (async () => { %1 })().then(
            (v) => { window.%2 = JSON.stringify({ ok: v }); },
            (e) => { window.%2 = JSON.stringify({ err: {
                name: e.name, message: e.message, error: e.error,
                module: e.module, event: e.event, code: e.code,
                isKavriError: typeof kavri === 'object' && e instanceof kavri.KavriError,
                isError: e instanceof Error } }); });
    )").arg(body, slot);
    js(page, script);
    QString outcome;
    (void)QTest::qWaitFor([&] {
        const QVariant value = js(page, QStringLiteral("window.%1").arg(slot));
        outcome = value.toString();
        // The variable is undefined until the promise settles, and both handlers store a string,
        // so the type alone tells that the run is done.
        return value.userType() == QMetaType::QString;
    }, Timeout);
    // JSON text is never empty, so an empty outcome means the wait ran out. The plain string
    // returned then has no "ok" member and differs from any expected object, so a comparison shows
    // "timed out".
    if (outcome.isEmpty())
        return json("timed out");
    return json::parse(outcome.toStdString());
}

// The point as an expression over r, the element's bounding rectangle. For example, "[r.right - 1,
// 2]" is the last whole pixel column in the third row of the page, since only the parts written
// with r depend on the element.
QPoint TestKavriClient::viewPoint(const QString &selector, const QString &pointExpr)
{
    const QVariantList point = js(view->page(), QStringLiteral(
        "(() => { const r = document.querySelector(%1).getBoundingClientRect(); return %2; })()")
        .arg(jsString(selector), pointExpr)).toList();
    // A selector that matches nothing makes the script throw and yields no list. The point
    // returned then lies far outside the view.
    if (point.size() != 2)
        return QPoint(-1000, -1000);
    return QPoint(point[0].toInt(), point[1].toInt());
}

// Lets the reports that the page sends on its own (first load, resize
// observers) arrive, so a test sees only the ones that it caused.
void TestKavriClient::settle()
{
    // Starting at -1 forces at least one pass. A pass waits two animation frames, so that layout
    // and observers have run, and then 50 ms for messages to reach the host. With 3 reports at
    // first and a fourth arriving in the first pass, a second pass follows, and the loop ends when
    // that one still counts 4.
    int seen = -1;
    while (seen != reportCount()) {
        seen = reportCount();
        run(QStringLiteral("await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"));
        QTest::qWait(50);
    }
}

void TestKavriClient::initTestCase()
{
    view = std::make_unique<WebEngineView>(QUrl(QStringLiteral("qrc:///kavritest/clientpage.html")));
    QSignalSpy loaded(view.get(), &QWebEngineView::loadFinished);

    requestModule = new SignalEventModule("t");
    QObject::connect(requestModule, &SignalEventModule::onmessage, [this](const std::string &event, json &envelope) {
        // "burst" serves pushesOfOneTurnTravelTogether(), which checks that the pushes made here
        // reach the page before the reply does.
        if (event == "burst") {
            // Pushes made within the request, then its reply.
            for (int i = 0; i < 500; ++i)
                requestModule->send("burst", i);
            envelope["response"] = 500;
        } else if (event == "echo") {
            // hasData tells missing data from null data: undefined leaves the member out of the
            // envelope, while null arrives as a member with the value null.
            envelope["response"] = {{"hasData", envelope.contains("data")}};
            if (envelope.contains("data"))
                envelope["response"]["data"] = envelope["data"];
        } else if (event == "upload") {
            // The size of the bytes, and the first that breaks the page's pattern.
            const json &upload = envelope["kavriUpload"];
            // An "upload" request without bytes ends here, because operator[] gives a null member,
            // which is not binary.
            if (!upload.is_binary())
                return false;
            const auto &bytes = upload.get_binary();
            long long broken = -1;
            for (std::size_t i = 0; i < bytes.size() && broken < 0; ++i) {
                // Byte i has to be (i * 7 + 3) modulo 256: byte 0 is 3, byte 1 is 10, and byte 37
                // is 262 - 256 = 6. The loop stops at the first mismatch, and broken stays -1 if
                // there is none, also for an empty upload.
                if (bytes[i] != std::uint8_t(i * 7 + 3))
                    broken = (long long)i;
            }
            // Sends the ordinary data back beside the result, which shows that an upload does not
            // displace it.
            envelope["response"] = {{"size", bytes.size()}, {"broken", broken}, {"data", envelope["data"]}};
        } else if (event == "false") {
            envelope["response"] = false;
        } else if (event == "fail-string") {
            envelope["error"] = "busy";
        } else if (event == "fail-object") {
            envelope["error"] = {{"why", "full"}, {"code", 7}};
        } else if (event == "fail-code") {
            envelope["error"] = "no such file";
            envelope["code"] = "ENOENT";
        } else if (event == "fail-number-code") {
            envelope["error"] = "busy";
            // A code that is a number. The matching row expects the page's error to have no code
            // at all.
            envelope["code"] = 7;
        } else if (event != "nothing") {
            // Names that are not handled above are declined, which the page sees as "... have not
            // any handler" with the code "unhandled-event". "nothing" is the exception: it is
            // accepted with neither a response nor an error, for the empty reply.
            return false;
        }
        return true;
    });
    view->addEventModule(requestModule, Kavri::Ownership::ViewOwns);
    clock = new EventModule("clock");
    view->addEventModule(clock, Kavri::Ownership::ViewOwns);
    menuModule = new MenuModule;
    view->addEventModule(menuModule, Kavri::Ownership::ViewOwns);
    view->addEventModule(new LaterModule, Kavri::Ownership::ViewOwns);
    auto *commands = new CommandModule("cmd");
    // The argument names let the page pass an object with a and b as well as an array in that
    // order; requests_data() has a row for both.
    commands->command("add", {"a", "b"}, [](int a, int b) { return a + b; });
    view->addEventModule(commands, Kavri::Ownership::ViewOwns);

    auto *dispatch = view->findChild<WebEventDispatch *>();
    QVERIFY(dispatch);
    // Returns nothing, so the view's answer still reaches the page.
    connect(dispatch, &WebEventDispatch::kavriSystemEvent, this, [this](const std::string &event, json &envelope) {
        // Copied before the data is read, since operator[] on the original could add a null "data"
        // member to it.
        systemEnvelopes.push_back(envelope);
        if (event == "titlebar-hover")
            reports.push_back(envelope["data"]);
    });

    // A fixed size keeps the page's layout the same for the tests that ask about single pixels.
    view->setGeometry(120, 80, 800, 500);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    // Loading began with the constructor and may have finished while the window was being exposed.
    // Waiting without looking at the spy first would then wait for a second load that never comes.
    QVERIFY(!loaded.isEmpty() || loaded.wait(Timeout));
    QCOMPARE(loaded.front().front().toBool(), true);
    // The later tests issue requests without waiting for the channel themselves, so a failure to
    // connect shows up here and not in each of them.
    QCOMPARE(run(QStringLiteral("await kavri.ready; return 'up';")), json({{"ok", "up"}}));
    // The page sends its first title bar report on its own. Waiting for it before settle() avoids
    // taking the quiet before it for a settled page.
    QTRY_VERIFY_WITH_TIMEOUT(reportCount() > 0, Timeout);
    settle();
}

void TestKavriClient::cleanupTestCase()
{
    // Destroys the view here and not with the test object. The modules it owns go with it, so this
    // also waits for LaterModule's threads.
    view.reset();
}

void TestKavriClient::requests_data()
{
    // "call" is JavaScript source for an expression that gives a promise. "outcome" is JSON text
    // that is parsed before it is compared, so the order of its members does not matter.
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("data reaches the module")
        << "kavri.request('t', 'echo', { n: 1, s: 'é' })"
        << R"({"ok":{"hasData":true,"data":{"n":1,"s":"é"}}})";
    // The text is unescaped twice, first by C++ and then by JavaScript, so the value sent is
    // a"b\c\" with a backslash right before the last quote.
    QTest::newRow("quotes and backslashes arrive as sent")
        << "kavri.request('t', 'echo', 'a\"b\\\\c\\\\\"')"
        << "{\"ok\":{\"hasData\":true,\"data\":\"a\\\"b\\\\c\\\\\\\"\"}}";
    QTest::newRow("quotes, backslashes and U+E000/U+E001 arrive as sent")
        << "kavri.request('t', 'echo', { 'k\"\\\\': 'a\"b\\\\c \\uE000\\uE001\\\\\"' })"
        << "{\"ok\":{\"hasData\":true,\"data\":{\"k\\\"\\\\\":\"a\\\"b\\\\c \\uE000\\uE001\\\\\\\"\"}}}";
    QTest::newRow("undefined data leaves the member out")
        << "kavri.request('t', 'echo')" << R"({"ok":{"hasData":false}})";
    // Parts are 4 MB: one byte short, exactly one, and three parts.
    for (int size : {0, 5, 4 * 1024 * 1024, 8 * 1024 * 1024 + 3}) {
        // Size 0 passes an empty buffer, and 8 * 1024 * 1024 + 3 = 8388611 bytes are two full
        // parts and a last one of 3 bytes.
        QTest::addRow("upload of %d bytes in an ArrayBuffer", size)
            << QStringLiteral("kavri.request('t', 'upload', 'x', { upload: pattern(%1).buffer })").arg(size)
            << QStringLiteral(R"({"ok":{"size":%1,"broken":-1,"data":"x"}})").arg(size);
    }
    // One byte more than a part, 4194304 + 1, so the second part holds a single byte.
    QTest::newRow("upload of a blob over two parts")
        << "kavri.request('t', 'upload', null, { upload: new Blob([pattern(4 * 1024 * 1024 + 1)]) })"
        << R"({"ok":{"size":4194305,"broken":-1,"data":null}})";
    // The view covers 6 of the buffer's 9 bytes. A size of 6 in the answer shows that the view's
    // bounds count and not those of the buffer behind it.
    QTest::newRow("upload from a view into a larger buffer")
        << "kavri.request('t', 'upload', 1, { upload: new Uint8Array(pattern(9).buffer, 0, 6) })"
        << R"({"ok":{"size":6,"broken":-1,"data":1}})";
    QTest::newRow("upload to a module that declines it")
        << "kavri.request('t', 'echo-nothing', undefined, { upload: pattern(3) })"
        << rejection("echo-nothing have not any handler", "echo-nothing have not any handler", "t", "echo-nothing",
                     "unhandled-event");
    // The error is thrown again with its name as the message, so the row checks that it was a
    // TypeError without depending on the browser's wording.
    QTest::newRow("upload that is no bytes")
        << "kavri.request('t', 'upload', 1, { upload: 'text' }).catch((e) => { throw new Error(e.name); })"
        << R"({"err":{"name":"Error","message":"TypeError","isKavriError":false,"isError":true}})";
    QTest::newRow("null data is sent")
        << "kavri.request('t', 'echo', null)" << R"({"ok":{"hasData":true,"data":null}})";
    // JSON has no undefined, so the page turns it into a text before it is reported.
    QTest::newRow("empty reply resolves undefined")
        << "kavri.request('t', 'nothing').then((v) => v === undefined ? 'undefined' : v)"
        << R"({"ok":"undefined"})";
    QTest::newRow("false is a result")
        << "kavri.request('t', 'false')" << R"({"ok":false})";
    QTest::newRow("string error")
        << "kavri.request('t', 'fail-string')" << rejection("busy", "busy", "t", "fail-string");
    // The module sets "why" before "code", but the text has "code" first, because json keeps the
    // members of an object sorted by key.
    QTest::newRow("object error is kept raw, message is its text")
        << "kavri.request('t', 'fail-object')"
        << rejection(R"({"code":7,"why":"full"})", {{"code", 7}, {"why", "full"}}, "t", "fail-object");
    QTest::newRow("error with a code")
        << "kavri.request('t', 'fail-code')" << rejection("no such file", "no such file", "t", "fail-code", "ENOENT");
    QTest::newRow("a code that is no string stays behind")
        << "kavri.request('t', 'fail-number-code')" << rejection("busy", "busy", "t", "fail-number-code");
    QTest::newRow("command, arguments by name")
        << "kavri.request('cmd', 'add', { a: 1, b: 2 })" << R"({"ok":3})";
    QTest::newRow("command, arguments in order")
        << "kavri.request('cmd', 'add', [1, 2])" << R"({"ok":3})";
    QTest::newRow("command refuses bad data")
        << "kavri.request('cmd', 'add', { a: '1', b: 2 })"
        << rejection("bad data: /a: expected integer, got string", "bad data: /a: expected integer, got string",
                     "cmd", "add", "bad-data");
    QTest::newRow("declined")
        << "kavri.request('t', 'other')"
        << rejection("other have not any handler", "other have not any handler", "t", "other", "unhandled-event");
    QTest::newRow("unknown module")
        << "kavri.request('missing', 'x')"
        << rejection("can't find module handler", "can't find module handler", "missing", "x", "unknown-module");
    // The null module makes rejection() leave the member out, since the error's module is
    // undefined here.
    QTest::newRow("no module name")
        << "kavri.request(undefined, 'x')"
        << rejection("need module name", "need module name", nullptr, "x", "no-module-name");
    // JSON.stringify throws a TypeError for a BigInt such as 1n. isKavriError is false because the
    // catch throws a plain Error in its place.
    QTest::newRow("data that JSON cannot carry rejects before sending")
        << "kavri.request('t', 'echo', { big: 1n }).catch((e) => { throw new Error(e.name); })"
        << R"({"err":{"name":"Error","message":"TypeError","isKavriError":false,"isError":true}})";
}

void TestKavriClient::requests()
{
    QFETCH(QString, call);
    QFETCH(QString, outcome);
    // Prepended to every call, though only the upload rows use it. Storing into a Uint8Array keeps
    // the value modulo 256, which matches the std::uint8_t cast in the module's check.
    const QString pattern = QStringLiteral(
        "const pattern = (n) => { const b = new Uint8Array(n); for (let i = 0; i < n; ++i) b[i] = i * 7 + 3; return b; };");
    QCOMPARE(run(pattern + "return await " + call + ";"), json::parse(outcome.toStdString()));
}

void TestKavriClient::requestsSettleWhateverThePageDidToItsGlobals_data()
{
    // "sabotage" is a statement that uses the helpers replace() and getter() from the test's
    // script; "call" is then awaited while the damage lasts.
    QTest::addColumn<QString>("sabotage");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("outcome");

    const QString echo = QStringLiteral("kavri.request('t', 'echo', { a: 1 })");
    const QString echoed = QStringLiteral(R"({"ok":{"hasData":true,"data":{"a":1}}})");
    const QString later = QStringLiteral("kavri.request('later', 'timer', 10)");
    const QString answered = QStringLiteral(R"({"ok":{"after":"timer"}})");
    const QString broken = QStringLiteral("() => { throw new Error('broken'); }");

    QTest::newRow("JSON.parse throws") << "replace(JSON, 'parse', " + broken + ")" << echo << echoed;
    QTest::newRow("JSON.stringify throws") << "replace(JSON, 'stringify', " + broken + ")" << echo << echoed;
    QTest::newRow("JSON.parse throws, answer comes later")
        << "replace(JSON, 'parse', " + broken + ")" << later << answered;
    QTest::newRow("Promise replaced") << "replace(window, 'Promise', " + broken + ")" << echo << echoed;
    // Returning this keeps chained calls from failing, but no callback is ever run. A client that
    // waited through then() would hang here until the timeout.
    QTest::newRow("then of promises never calls back")
        << "replace(Promise.prototype, 'then', function () { return this; })" << later << answered;
    QTest::newRow("call and apply of functions throw")
        << "replace(Function.prototype, 'call', " + broken + "); replace(Function.prototype, 'apply', " + broken + ")"
        << echo << echoed;
    QTest::newRow("methods of Map throw")
        << "for (const k of ['get', 'set', 'delete']) replace(Map.prototype, k, " + broken + ")" << later << answered;
    // Qt's channel pushes to arrays itself: the request rejects with what it threw.
    QTest::newRow("methods of Array throw")
        << "for (const k of ['push', 'slice', 'splice', 'indexOf', 'shift']) replace(Array.prototype, k, " + broken + ")"
        << later << R"({"err":{"name":"Error","message":"broken","isKavriError":false,"isError":true}})";
    // Member names of envelopes, options and errors. With such a getter on Object.prototype,
    // reading one of them from an object that lacks it throws instead of giving undefined.
    const QString members = QStringLiteral(
        "for (const k of ['data', 'error', 'code', 'deferred', 'kavriBulk', 'kavriUpload', 'module', 'event', "
        "'name', 'message']) getter(k)");
    QTest::newRow("throwing getters on Object.prototype, empty reply")
        << members << "kavri.request('t', 'nothing').then((v) => v === undefined)" << R"({"ok":true})";
    QTest::newRow("throwing getters on Object.prototype, failure with a code")
        << members << "kavri.request('t', 'fail-code')"
        << rejection("no such file", "no such file", "t", "fail-code", "ENOENT");
    QTest::newRow("throwing getters on Object.prototype, answer comes later")
        << members << later << answered;
    // JSON.stringify asks every object for its toJSON, Qt's channel's messages too.
    QTest::newRow("throwing toJSON on Object.prototype")
        << "getter('toJSON')" << echo
        << R"({"err":{"name":"Error","message":"getter toJSON","isKavriError":false,"isError":true}})";
    // Resolving with an object asks for its then: that throws, and the request rejects with it.
    QTest::newRow("throwing then on Object.prototype")
        << "getter('then')" << echo << R"({"err":{"name":"Error","message":"getter then","isKavriError":false,"isError":true}})";
}

// The page breaks the globals the client relies on after it loaded; the
// request still settles, and what could be answered is answered. The run
// puts everything back before it reports.
void TestKavriClient::requestsSettleWhateverThePageDidToItsGlobals()
{
    QFETCH(QString, sabotage);
    QFETCH(QString, call);
    QFETCH(QString, outcome);

    // The "await 0" lets run() attach its handlers before anything is broken. Object's functions
    // are kept in constants, and saved is filled by index, because push may be among the things
    // replaced. Restoring runs backwards, so a key replaced twice ends up with its first value. An
    // entry without a descriptor was not there before and is deleted. The finally block runs
    // before the result is reported, which needs a working JSON.stringify.
    const QString body = QStringLiteral(R"(
        await 0;
        const define = Object.defineProperty, describe = Object.getOwnPropertyDescriptor;
        const saved = [];
        let count = 0;
        const replace = (object, key, value) => {
            saved[count++] = [object, key, describe(object, key)];
            define(object, key, { value: value, writable: true, configurable: true });
        };
        const getter = (key) => {
            saved[count++] = [Object.prototype, key, undefined];
            define(Object.prototype, key, { get() { throw new Error('getter ' + key); }, configurable: true });
        };
        try {
            %1;
            return await %2;
        } finally {
            for (let i = count - 1; i >= 0; --i) {
                const entry = saved[i];
                if (entry[2])
                    define(entry[0], entry[1], entry[2]);
                else
                    delete entry[0][entry[1]];
            }
        }
    )").arg(sabotage, call);
    QCOMPARE(run(body), json::parse(outcome.toStdString()));
    // The client works on as before.
    QCOMPARE(run(QStringLiteral("return await kavri.request('cmd', 'add', [1, 2]);")), json({{"ok", 3}}));
}

void TestKavriClient::pageBrokenBeforeTheChannelConnects_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("classic script") << "qrc:///kavritest/brokenpage.html";
    QTest::newRow("ES module") << "qrc:///kavritest/brokenmodule.html";
}

// A page that breaks JSON, Promise and Object.prototype as soon as the
// client is loaded, before the channel has connected: ready and the
// request still come through. The page reports without JSON.
void TestKavriClient::pageBrokenBeforeTheChannelConnects()
{
    QFETCH(QString, page);

    // A view of its own, because this page does not undo the damage. The braces matter: with
    // QUrl(page) in round brackets the line would declare a function.
    WebEngineView broken(QUrl{page});
    auto *echo = new SignalEventModule("t");
    QObject::connect(echo, &SignalEventModule::onmessage, [](const std::string &, json &envelope) {
        envelope["response"] = envelope["data"];
        return true;
    });
    broken.addEventModule(echo, Kavri::Ownership::ViewOwns);
    broken.setGeometry(140, 100, 400, 300);
    broken.show();
    QString outcome;
    // An outcome that is not set yet converts to an empty string, so the wait goes on until the
    // page has written something.
    QTRY_VERIFY_WITH_TIMEOUT((outcome = js(broken.page(), QStringLiteral("window.outcome")).toString()).size() > 0,
                             Timeout);
    QCOMPARE(outcome, QStringLiteral("answered 7"));
}

void TestKavriClient::deferredRequests_data()
{
    // Without data, LaterModule answers after its default of 30 ms.
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("answered from a timer")
        << "kavri.request('later', 'timer')" << R"({"ok":{"after":"timer"}})";
    QTest::newRow("answered from a worker thread")
        << "kavri.request('later', 'worker', 50)" << R"({"ok":"from a worker"})";
    QTest::newRow("failed later")
        << "kavri.request('later', 'error')" << rejection("late failure", "late failure", "later", "error");
    QTest::newRow("failed later with a code")
        << "kavri.request('later', 'coded')"
        << rejection("late and busy", "late and busy", "later", "coded", "EBUSY");
    // The code "request-abandoned" is expected although the module gave neither an error nor a
    // code.
    QTest::newRow("dropped")
        << "kavri.request('later', 'drop')"
        << rejection("request abandoned", "request abandoned", "later", "drop", "request-abandoned");
    QTest::newRow("answered twice: the first counts")
        << "kavri.request('later', 'twice')" << R"({"ok":1})";
    QTest::newRow("within the timeout")
        << "kavri.request('later', 'timer', 10, { timeout: 5000 })" << R"({"ok":{"after":"timer"}})";
    // The reply is held and never answered, so what ends the request is the page's own limit of
    // 100 ms. The error carries no code.
    QTest::newRow("timeout")
        << "kavri.request('later', 'never', null, { timeout: 100 })"
        << rejection("no answer within 100 ms", "no answer within 100 ms", "later", "never");
    QTest::newRow("timeout of a plain request that is answered")
        << "kavri.request('t', 'false', undefined, { timeout: 5000 })" << R"({"ok":false})";
    QTest::newRow("bad timeout")
        << "kavri.request('t', 'false', undefined, { timeout: 'soon' }).catch((e) => { throw new Error(e.name); })"
        << R"({"err":{"name":"Error","message":"TypeError","isKavriError":false,"isError":true}})";
}

void TestKavriClient::deferredRequests()
{
    QFETCH(QString, call);
    QFETCH(QString, outcome);
    QCOMPARE(run("return await " + call + ";"), json::parse(outcome.toStdString()));
}

// The host reads an upload from the page's blob; a host that reads none
// gets it in parts. Either way the module sees the same bytes.
void TestKavriClient::uploadsTakeTheBlobOrParts()
{
    const QString upload = QStringLiteral(
        "const b = new Uint8Array(8 * 1024 * 1024 + 3); for (let i = 0; i < b.length; ++i) b[i] = i * 7 + 3;"
        "return await kavri.request('t', 'upload', 2, { upload: b });");
    const json expected = {{"ok", {{"size", 8 * 1024 * 1024 + 3}, {"broken", -1}, {"data", 2}}}};
    QStringList downloads;
    // A blob read by the host shows up as a download request on the profile, so recording these
    // tells which way an upload took.
    const auto watch = connect(view->page()->profile(), &QWebEngineProfile::downloadRequested, this,
                               [&](auto *item) { downloads << item->url().toString(); });
    QCOMPARE(run(upload), expected);
    // One download stands for one read of the blob; its URL shows that it came from the qrc page.
    QCOMPARE(downloads.size(), 1);
    QVERIFY2(downloads.front().startsWith(QLatin1String("blob:qrc:/")), qPrintable(downloads.front()));

    auto *dispatch = view->findChild<WebEventDispatch *>();
    dispatch->setBlobReader(nullptr);
    // The outcome is only stored here and compared after a reader is back in place. A failed
    // comparison returns at once and would leave the shared view without one.
    const json outcome = run(upload);
    auto *blobs = new Kavri::BlobReader(view.get());
    dispatch->setBlobReader([blobs](const QString &url, std::size_t limit, WebEventDispatch::BlobDone done) {
        return blobs->read(url, limit, std::move(done));
    });
    disconnect(watch);
    QCOMPARE(outcome, expected);
    // Still the one from the first upload: the second got through without a download, so it came
    // in parts.
    QCOMPARE(downloads.size(), 1);
}

// A request too large for the channel is read by the host from a blob; the
// module gets what it would have got on the channel, errors included. The
// row's text comes first, so an error's byte is the same with the padding.
void TestKavriClient::largeRequestsLeaveTheChannel_data()
{
    // "text" is source for a JavaScript string. The raw literals keep the backslashes, so it is
    // the page that reads the escapes.
    QTest::addColumn<QString>("text");
    QTest::newRow("escapes") << QStringLiteral(R"js('"\\/\b\f\n\r\t\u0000\u001f')js");
    QTest::newRow("two-byte") << QStringLiteral(R"js('caf\u00e9 \u00fc\u00df \u0444')js");
    QTest::newRow("three-byte, the swapped characters") << QStringLiteral(R"js('\u20ac \uE000\uE001 \uFFFD')js");
    QTest::newRow("four-byte") << QStringLiteral(R"js('\u{1F600} \u{10FFFF}')js");
    // A lone surrogate has no valid form in UTF-8. This row and the two after it do not fix what
    // happens then; they only ask for the same outcome on both ways.
    QTest::newRow("lone high surrogate") << QStringLiteral(R"js('a\ud800b')js");
    QTest::newRow("lone low surrogate") << QStringLiteral(R"js('\udc00')js");
    QTest::newRow("pair reversed") << QStringLiteral(R"js('\ude00\ud83d')js");
}

void TestKavriClient::largeRequestsLeaveTheChannel()
{
    QFETCH(QString, text);
    auto *dispatch = view->findChild<WebEventDispatch *>();
    QSignalSpy answers(dispatch, &WebEventDispatch::replyToWeb);
    // Sends the text twice, once with an empty second item and once with 4194304 characters of
    // padding. Rejections become values, so failures can be compared as well. The returned padding
    // is checked in the page and then blanked, which leaves the large result equal to the small
    // one if the text was treated alike. sameText is checked only if the small request succeeded.
    const json outcome = run(QStringLiteral(R"js(
        const text = %1;
        const pad = 'x'.repeat(4 * 1024 * 1024);
        const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ err: e.message, code: e.code }));
        const small = await settle(kavri.request('t', 'echo', [text, '']));
        const large = await settle(kavri.request('t', 'echo', [text, pad]));
        if (large.ok) {
            if (large.ok.data[1] !== pad)
                return 'the padding did not come back';
            large.ok.data[1] = '';
        }
        return { small: small, large: large, sameText: !small.ok || small.ok.data[0] === text };
    )js").arg(text));
    // Checked first, so that a script that threw or timed out is printed in full.
    QVERIFY2(outcome.contains("ok"), outcome.dump().c_str());
    QCOMPARE(outcome["ok"]["large"], outcome["ok"]["small"]);
    QCOMPARE(outcome["ok"]["sameText"], json(true));
    // Its answer came as a deferred one: it did not take the channel.
    QCOMPARE(answers.size(), 1);
}

// Requests issued in one turn leave together; each settles as it does
// when awaited alone, the failing ones included.
void TestKavriClient::requestsInOneTurnSettleAsAlone()
{
    // The calls are functions, so each can be issued twice: first all in one turn, then one after
    // the other. settle() turns a rejection into a value, since Promise.all would otherwise give
    // up at the first failure. The 3000 echoes at the end check that no answer goes to the wrong
    // request when many are under way.
    const json outcome = run(QStringLiteral(R"js(
        const calls = [
            () => kavri.request('t', 'echo', 1),
            () => kavri.request('nobody', 'x'),
            () => kavri.request('t', 'fail-code'),
            () => kavri.request('later', 'timer', 5),
            () => kavri.request('t', 'echo', 'é"\\'),
            () => kavri.request('t', 'decline'),
            () => kavri.request('cmd', 'add', [2, 3]),
            () => kavri.request('cmd', 'add', ['x']),
            () => kavri.request('t', 'echo', 2, { timeout: -1 }),
            () => { const c = new AbortController(); const p = kavri.request('later', 'never', 0, { signal: c.signal });
                    c.abort(); return p; },
            () => kavri.request('t', 'echo', 'x'.repeat(4 * 1024 * 1024)).then((v) => v.data.length),
            () => kavri.request('t', 'nothing'),
        ];
        const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ err: e.message, code: e.code, event: e.event }));
        const together = await Promise.all(calls.map((call) => settle(call())));
        const alone = [];
        for (const call of calls)
            alone.push(await settle(call()));
        const many = [];
        for (let i = 0; i < 3000; ++i)
            many.push(kavri.request('t', 'echo', i));
        const numbers = (await Promise.all(many)).map((v) => v.data);
        return { together: together, alone: alone, inOrder: numbers.every((n, i) => n === i) };
    )js"));
    QVERIFY2(outcome.contains("ok"), outcome.dump().c_str());
    QCOMPARE(outcome["ok"]["together"], outcome["ok"]["alone"]);
    // Guards against two results that are equal but incomplete; the next check pins down the
    // deferred timer answer, the fourth call, by its value.
    QCOMPARE(outcome["ok"]["together"].size(), std::size_t(12));
    QCOMPARE(outcome["ok"]["together"][3], json({{"ok", {{"after", "timer"}}}}));
    QCOMPARE(outcome["ok"]["inOrder"], json(true));
}

// Large replies, deferred answers and pushes come as notices and are read
// from the bulk scheme; the page sees the same values (two- and four-byte
// characters, escapes), pushes in order.
void TestKavriClient::largeTextsComeFromTheBulkScheme()
{
    // Character codes spell out the same text that LaterModule builds for "echo-big": 5 UTF-16
    // units a repeat, so 200 * 1024 repeats and the x make 1024001 units in the page. The handlers
    // report "big" or "wrong" in place of the text, which keeps the result short.
    const json outcome = run(QString::fromUtf8(R"js(
        const big = String.fromCharCode(0xE9, 0x22, 0x5C, 0xD83D, 0xDE00).repeat(200 * 1024) + 'x';
        const echoed = await kavri.request('t', 'echo', big);
        const small = await kavri.request('t', 'echo', 'small');
        const later = await kavri.request('later', 'echo-big', 200 * 1024);
        window.pushed = [];
        kavri.on('big', (data) => pushed.push(data === big ? 'big' : 'wrong'));
        kavri.on('small', (data) => pushed.push(data));
        return { echoed: echoed.data === big, small: small.data, later: later === big };
    )js"));
    QCOMPARE(outcome, json({{"ok", {{"echoed", true}, {"small", "small"}, {"later", true}}}}));

    auto *dispatch = view->findChild<WebEventDispatch *>();
    // Records the text of each push as it leaves for the page, to tell a notice from a push sent
    // whole.
    QSignalSpy pushes(dispatch, &WebEventDispatch::signalToWeb);
    std::string big;
    for (int i = 0; i < 200 * 1024; ++i)
        big += "\xc3\xa9\"\\\xf0\x9f\x98\x80";
    big += 'x';
    // Large and small take turns. A small push is complete on arrival while a large one still has
    // to be fetched, so it would overtake if the page did not keep the order.
    clock->send("big", big);
    clock->send("small", 1);
    clock->send("big", big);
    clock->send("small", 2);
    QTRY_COMPARE_WITH_TIMEOUT(run(QStringLiteral("return pushed;")), json({{"ok", {"big", 1, "big", 2}}}), Timeout);
    QCOMPARE(pushes.size(), 4);
    // The large push crosses the channel as a notice that names where to read it; the small one,
    // checked next, goes as its full envelope.
    QVERIFY2(pushes[0][0].toString().startsWith(QLatin1String("{\"kavriBulk\":\"kavri-bulk:")),
             qPrintable(pushes[0][0].toString().left(80)));
    QCOMPARE(pushes[1][0].toString(), QStringLiteral(R"({"data":1,"event":"small","module":"clock"})"));
    // Nothing is left in the store once the page has read the bodies, so reading them also
    // releases them.
    QCOMPARE(Kavri::BulkBodies::instance().heldBytes(), std::size_t(0));
}

void TestKavriClient::slowRequestLeavesOthersAnswered()
{
    // The slow request takes 1500 ms, and meanwhile 20 echoes are awaited one at a time. The
    // expected order is 0 to 19 and then "slow", which fails if a pending request holds up the
    // ones behind it.
    const json outcome = run(QStringLiteral(R"(
        const order = [];
        const slow = kavri.request('later', 'timer', 1500).then(() => order.push('slow'));
        for (let i = 0; i < 20; ++i)
            order.push((await kavri.request('t', 'echo', i)).data);
        // A push sent in the meantime is not taken for an answer.
        await slow;
        return order;
    )"));
    json expected = json::array();
    for (int i = 0; i < 20; ++i)
        expected.push_back(i);
    expected.push_back("slow");
    QCOMPARE(outcome, json({{"ok", expected}}));
}

void TestKavriClient::pushesAndUnsubscribe()
{
    // record() writes undefined as a text, because JSON turns an undefined array item into null
    // and it would look like the push of null. The first handler throws to show that the rest
    // still run. off() is called twice to show that a repeat does no harm, and stop() is called
    // from within its own handler.
    QCOMPARE(run(QStringLiteral(R"(
        window.got = { all: [], clock: [], broadcasts: [], off: [], once: [], done: false };
        const record = (list) => (data, envelope) =>
            list.push([data === undefined ? 'undefined' : data, envelope.module, envelope.event]);
        kavri.on('tick', () => { throw new Error('a failing handler does not stop the others'); });
        kavri.on('tick', record(got.all));
        kavri.on('tick', record(got.clock), { module: 'clock' });
        kavri.on('tick', record(got.broadcasts), { module: '*' });
        const off = kavri.on('tick', record(got.off));
        off();
        off();
        const stop = kavri.on('tick', (data, envelope) => { stop(); record(got.once)(data, envelope); });
        kavri.on('done', () => { got.done = true; });
        return true;
    )")), json({{"ok", true}}));

    clock->send("tick", 1);
    requestModule->send("tick", 2);
    // A broadcast arrives with the module "*". It reaches the handlers without a module and the
    // one for "*", but not the one for "clock".
    clock->broadcast("tick", 3);
    clock->send("tock", 4);
    // Without data the page gets undefined, while nullptr in the next line arrives as null.
    clock->send("tick");
    clock->send("tick", nullptr);
    // Pushes arrive in order, so once "done" is seen the ones before it have been delivered and
    // the lists are complete.
    clock->send("done");
    QTRY_VERIFY_WITH_TIMEOUT(js(view->page(), QStringLiteral("got.done")).toBool(), Timeout);

    const json got = run(QStringLiteral("return got;"))["ok"];
    const json all = json::parse(R"([[1,"clock","tick"],[2,"t","tick"],[3,"*","tick"],
                                     ["undefined","clock","tick"],[null,"clock","tick"]])");
    QCOMPARE(got["all"], all);
    QCOMPARE(got["clock"], json::parse(R"([[1,"clock","tick"],["undefined","clock","tick"],[null,"clock","tick"]])"));
    QCOMPARE(got["broadcasts"], json::parse(R"([[3,"*","tick"]])"));
    QCOMPARE(got["off"], json::array());
    QCOMPARE(got["once"], json::parse(R"([[1,"clock","tick"]])"));
}

void TestKavriClient::pushesFromAWorkerThreadArriveInOrder()
{
    // A constexpr, so the lambda below can use it without capturing it.
    constexpr int Pushes = 2000;
    // The handler compares each number with its own count: if 5 came while got was 4, wrong would
    // go up. Both subscriptions are ended by "seq-done", which leaves no handlers behind for later
    // tests.
    run(QStringLiteral(R"(
        window.seq = { got: 0, wrong: 0, done: false };
        const offSeq = kavri.on('seq', (i) => { if (i !== seq.got++) ++seq.wrong; }, { module: 'clock' });
        const offDone = kavri.on('seq-done', () => { seq.done = true; offSeq(); offDone(); });
    )"));
    std::thread worker([this] {
        for (int i = 0; i < Pushes; ++i)
            clock->send("seq", i);
        clock->send("seq-done");
    });
    // The main thread blocks here until the worker has sent everything, so send() must not wait
    // for the main thread. The pushes reach the page once the event loop runs again.
    worker.join();
    QTRY_VERIFY_WITH_TIMEOUT(js(view->page(), QStringLiteral("seq.done")).toBool(), Timeout);
    QCOMPARE(run(QStringLiteral("return seq;")), json({{"ok", {{"got", Pushes}, {"wrong", 0}, {"done", true}}}}));
}

// Wraps the transport's onmessage to count what really crosses the channel, and passes each
// message on so that the client works as usual. Type 1 is a signal in Qt's web channel protocol,
// and its first argument is the text of the pushes: an object for one, an array for a batch. The
// original handler is put back at the end of the script.
void TestKavriClient::pushesOfOneTurnTravelTogether()
{
    // A listener on the raw transport, beside the client, reads the same messages.
    const json outcome = run(QStringLiteral(R"(
        const raw = { pushes: 0, batches: 0, wrong: 0 };
        const transport = qt.webChannelTransport;
        const receive = transport.onmessage;
        transport.onmessage = (message) => {
            const m = JSON.parse(message.data);
            if (m.type === 1 && Array.isArray(m.args)) {
                const text = JSON.parse(m.args[0]);
                const pushes = Array.isArray(text) ? text : [text];
                if (Array.isArray(text))
                    ++raw.batches;
                for (const push of pushes) {
                    if (push.event === 'burst' && push.data !== raw.pushes++)
                        ++raw.wrong;
                }
            }
            receive.call(transport, message);
        };
        const got = [];
        const off = kavri.on('burst', (i, envelope) => got.push(envelope.module === 't' ? i : -1));
        const replied = await kavri.request('t', 'burst');
        const atReply = got.length;
        off();
        transport.onmessage = receive;
        return { replied, atReply, inOrder: got.every((v, i) => v === i), raw };
    )"));
    // All 500 came before the reply, in order; the 499 after the turn's first as one batch.
    QCOMPARE(outcome, json({{"ok", {{"replied", 500}, {"atReply", 500}, {"inOrder", true},
                                    {"raw", {{"pushes", 500}, {"batches", 1}, {"wrong", 0}}}}}}));
}

void TestKavriClient::systemEvents_data()
{
    // "answer" is what the page's promise resolves with, and "received" is the envelope as the
    // host saw it.
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("received");

    QTest::newRow("titlebar-hover is taken in")
        << "kavri.systemEvent('titlebar-hover', [])" << true << R"({"data":[],"event":"titlebar-hover"})";
    QTest::newRow("unknown event")
        << "kavri.systemEvent('custom', { a: 1 })" << false << R"({"data":{"a":1},"event":"custom"})";
    QTest::newRow("undefined data leaves the member out")
        << "kavri.systemEvent('custom')" << false << R"({"event":"custom"})";
}

void TestKavriClient::systemEvents()
{
    QFETCH(QString, call);
    QFETCH(bool, answer);
    QFETCH(QString, received);

    // Title bar reports are system events too. They have to die down before the list is cleared,
    // or they would be counted beside the one sent here.
    settle();
    systemEnvelopes.clear();
    QCOMPARE(run("return await " + call + ";"), json({{"ok", answer}}));
    QCOMPARE(systemEnvelopes.size(), size_t(1));
    QCOMPARE(systemEnvelopes.front(), json::parse(received.toStdString()));
}

void TestKavriClient::contextMenuResolvesWithTheChoice()
{
    bool sawMenu = false;
    QPoint shownAt;
    QTimer chooser;
    // run() below does not return while the menu is open, but it keeps the event loop going. The
    // timer fires inside it and clicks the second action as soon as a popup is there.
    connect(&chooser, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        sawMenu = true;
        shownAt = menu->pos();
        QAction *second = menu->actions().at(1);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(second).center());
    });
    chooser.start(50);

    const json outcome = run(QStringLiteral(R"(
        const order = [];
        const off = kavri.on('chosen', (data) => order.push('chosen:' + data.action), { module: 'menu' });
        const result = await kavri.contextMenu('menu', { x: 1, y: 2 }, { position: { x: 40, y: 30 } });
        order.push('closed:' + result);
        off();
        return order;
    )"));
    QVERIFY(sawMenu);
    // The position was given in page coordinates, so the menu has to open at that point mapped to
    // the screen.
    QCOMPARE(shownAt, view->mapToGlobal(QPoint(40, 30)));
    QCOMPARE(menuModule->lastData, json({{"x", 1}, {"y", 2}}));
    // "chosen:second" is the module's push and comes first; the request's own answer with the same
    // name follows it.
    QCOMPARE(outcome, json({{"ok", {"chosen:second", "closed:second"}}}));

    // The timer is still running, so a menu that opened by mistake would be noticed. An empty menu
    // resolves with null and shows nothing.
    sawMenu = false;
    QCOMPARE(run(QStringLiteral("return await kavri.contextMenu('menu', { empty: true });")), json({{"ok", nullptr}}));
    QVERIFY(!sawMenu);
    chooser.stop();
    // The x is a text and the y is missing, so the request rejects with the message that describes
    // the expected form.
    QCOMPARE(run(QStringLiteral("return await kavri.contextMenu('menu', null, { position: { x: 'left' } })"
                                ".catch((e) => e.message);")),
             json({{"ok", R"(bad menu position: expected {"x":number,"y":number} in page coordinates)"}}));
}

void TestKavriClient::pageRunsWhileTheMenuIsOpen()
{
    // Once the menu shows, the host pushes ticks; after a while a timer
    // dismisses the menu.
    int ticks = 0;
    QElapsedTimer open;
    QTimer host;
    connect(&host, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Started at the first tick that finds the menu open, so the 500 ms below count from its
        // appearance and not from the start of the test.
        if (!open.isValid())
            open.start();
        // With a tick every 20 ms, about 25 fit into the half second. The checks at the end ask
        // for more than 5 and so leave room for a slow machine.
        clock->send("menu-tick", ++ticks);
        if (open.elapsed() > 500)
            menu->close();
    });
    host.start(20);

    // The counters stop once closed is set, so they hold only what happened before the menu's
    // answer came. The request loop ends by the same flag and is awaited, so no echo is left
    // running after the test.
    const json outcome = run(QStringLiteral(R"(
        const seen = { ticks: 0, answered: 0, frames: 0 };
        let closed = false;
        const off = kavri.on('menu-tick', () => { if (!closed) ++seen.ticks; });
        const frame = () => { if (!closed) { ++seen.frames; requestAnimationFrame(frame); } };
        requestAnimationFrame(frame);
        const menu = kavri.contextMenu('menu').then((action) => { closed = true; return action; });
        const asking = (async () => {
            while (!closed) {
                if ((await kavri.request('t', 'echo', 1)).data === 1 && !closed)
                    ++seen.answered;
                await new Promise((r) => setTimeout(r, 10));
            }
        })();
        seen.action = await menu;
        await asking;
        off();
        return seen;
    )"));
    host.stop();
    qInfo("while the menu was open: %d ticks sent, %s", ticks, outcome.dump().c_str());
    QCOMPARE(outcome["ok"]["action"], json(nullptr));
    // Ticks came in while it was open, answers too, and the page drew frames.
    QVERIFY(outcome["ok"]["ticks"].get<int>() > 5);
    QVERIFY(outcome["ok"]["answered"].get<int>() > 5);
    // Frames go on only if the page is not blocked by the open menu. Its action was null, since
    // closing it chose nothing.
    QVERIFY(outcome["ok"]["frames"].get<int>() > 5);
}

void TestKavriClient::regionsMatchCheckTitleBar_data()
{
    // "point" is an expression for viewPoint(), and "inTitleBar" is the answer that
    // checkTitleBar() has to give there.
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("point");
    QTest::addColumn<bool>("inTitleBar");

    const QString centre = QStringLiteral("[r.left + r.width / 2, r.top + r.height / 2]");
    QTest::newRow("text in the bar") << "#title" << centre << true;
    QTest::newRow("bar corner") << "#bar" << "[0, 0]" << true;
    QTest::newRow("bar right edge") << "#bar" << "[r.right - 1, 2]" << true;
    QTest::newRow("past the bar") << "#bar" << "[r.right, 2]" << false;
    // The bar counts only where it covers a pixel wholly: row 39 can be dragged, row 40 is half
    // covered and cannot.
    QTest::newRow("last whole row") << "#bar" << "[5, 39]" << true;
    QTest::newRow("half-covered row is not dragged") << "#bar" << "[5, 40]" << false;
    QTest::newRow("button") << "#close" << centre << false;
    // Buttons go the other way and take the pixels they cover in part. Math.floor(r.left) is such
    // a column and belongs to the button; the one before it is still the bar's.
    QTest::newRow("half-covered column of a button") << "#close" << "[Math.floor(r.left), r.top + 2]" << false;
    QTest::newRow("pixel before a button") << "#close" << "[Math.floor(r.left) - 1, r.top + 2]" << true;
    QTest::newRow("no-drag mark") << "#nodrag" << centre << false;
    QTest::newRow("link") << "#link" << centre << false;
    QTest::newRow("input") << "#field" << centre << false;
    QTest::newRow("role button") << "#rolebtn" << centre << false;
    QTest::newRow("contenteditable") << "#editable" << centre << false;
    QTest::newRow("inside a no-drag element") << "#inner" << centre << false;
    QTest::newRow("maximise button") << "#maximize" << centre << false;
    QTest::newRow("inside the maximise button") << "#maximize-icon" << centre << false;
    QTest::newRow("content below") << "#content" << centre << false;
    // The test puts the pointer on the first bar, so only that bar's area is reported and the
    // second does not count.
    QTest::newRow("another bar is not the inclusion") << "#bar2" << "[300, r.top + 5]" << false;
}

void TestKavriClient::regionsMatchCheckTitleBar()
{
    QFETCH(QString, selector);
    QFETCH(QString, point);
    QFETCH(bool, inTitleBar);

    // The pointer last rested on #bar in the tests before; say so again.
    run(QStringLiteral("document.querySelector('#title').dispatchEvent("
                       "new PointerEvent('pointerover', { bubbles: true }));"));
    settle();
    const QPoint pos = viewPoint(selector, point);
    // The position is measured after settle(), and update() is awaited so that the host has the
    // current regions before it is asked.
    QCOMPARE(run(QStringLiteral("return await kavri.titleBar.update();")), json({{"ok", true}}));
    QCOMPARE(askView(pos), inTitleBar);
}

void TestKavriClient::maximizeButtonIsMarked()
{
    const QString centre = QStringLiteral("[r.left + r.width / 2, r.top + r.height / 2]");
    const QPoint button = viewPoint("#maximize", centre);
    // Rounding down picks the column that the button covers only in part.
    const QPoint edge = viewPoint("#maximize", "[Math.floor(r.left), r.top + 2]");
    const QPoint icon = viewPoint("#maximize-icon", centre);
    const QPoint title = viewPoint("#title", centre);
    const auto onButton = [&](QPoint pos) { return view->checkMaximizeButton(view->mapToGlobal(pos)); };
    // Counts the entries marked as a maximise button in the latest report. It returns -1 if such
    // an entry has another value for "maximize" or a "status" other than false, so a wrong entry
    // cannot pass as a count.
    const auto marked = [&] {
        int count = 0;
        for (const json &item : reports.back())
            if (item.contains("maximize")) {
                ++count;
                // A hole for hosts that do not know the member.
                if (item["maximize"] != true || item["status"] != false)
                    return -1;
            }
        return count;
    };
    settle();

    QCOMPARE(run(QStringLiteral("return await kavri.titleBar.update();")), json({{"ok", true}}));
    QCOMPARE(marked(), 1);
    QVERIFY(onButton(button));
    QVERIFY(onButton(edge)); // a partly covered pixel is the button's
    QVERIFY(onButton(icon));
    QVERIFY(!onButton(title));
    QVERIFY(askView(title));

    // The button's mark goes, the hole stays.
    run(QStringLiteral("document.querySelector('#maximize').removeAttribute('data-kavri-maximize');"));
    QCOMPARE(run(QStringLiteral("return await kavri.titleBar.update();")), json({{"ok", true}}));
    // The mark is put back before the checks, because a failed check returns and the shared page
    // would stay changed.
    run(QStringLiteral("document.querySelector('#maximize').setAttribute('data-kavri-maximize', '');"));
    QCOMPARE(marked(), 0);
    QVERIFY(!onButton(button));
    // Without the mark the element still is a button, so the bar cannot be dragged there.
    QVERIFY(!askView(button));
}

void TestKavriClient::pointerReportsTheBarUnderIt()
{
    // The points are measured once, before the pointer events, and used for both questions: is
    // this bar reported, and is the other one not.
    const QPoint bar1 = viewPoint("#bar", "[300, 4]");
    const QPoint bar2 = viewPoint("#bar2", "[300, r.top + 4]");
    const QPoint bar2Button = viewPoint("#bar2-button", "[r.left + 2, r.top + 2]");
    // Pretends that the pointer moved over the element and waits for the report this causes. The
    // count is taken before the event, so a quick report is not missed. A failing QVERIFY in here
    // leaves only the lambda; the failure is recorded all the same.
    const auto pointAt = [&](const char *selector) {
        settle();
        QVERIFY(!askView(viewPoint("#content", "[5, r.top + 5]"))); // forget what was reported
        const int before = reportCount();
        run(QStringLiteral("document.querySelector(%1).dispatchEvent("
                           "new PointerEvent('pointermove', { bubbles: true }));").arg(jsString(selector)));
        QVERIFY(waitForReport(before));
    };

    // A pointer on the button still makes its bar the reported one, with the button cut out of it.
    pointAt("#bar2-button");
    QVERIFY(askView(bar2));
    QVERIFY(!askView(bar2Button));

    pointAt("#bar2");
    // The report for the second bar replaces the one before, so the first bar no longer answers.
    QVERIFY(!askView(bar1));

    pointAt("#title");
    QVERIFY(askView(bar1));
    QVERIFY(!askView(bar2));
}

void TestKavriClient::layoutChangeIsReported()
{
    settle();
    QVERIFY(!askView(viewPoint("#content", "[5, r.top + 5]")));
    const int before = reportCount();
    run(QStringLiteral("document.querySelector('#bar').style.width = '450px';"));
    QVERIFY(waitForReport(before));
    // With a width of 450 the last column of the bar is 449, and 451 lies past it. Both answers
    // are stored so that the width can be reset before the checks.
    const bool inside = askView(QPoint(449, 4));
    const bool outside = askView(QPoint(451, 4));
    run(QStringLiteral("document.querySelector('#bar').style.width = '';"));
    QVERIFY(inside);
    QVERIFY(!outside);
}

void TestKavriClient::disablingStopsReports()
{
    settle();
    QCOMPARE(run(QStringLiteral("return await kavri.titleBar.update();")), json({{"ok", true}}));
    const int before = reportCount();
    run(QStringLiteral("kavri.titleBar.enabled = false;"));
    QVERIFY(waitForReport(before));
    // Turning the reports off sends one last, empty report, which clears the regions that the host
    // held.
    QCOMPARE(reports.back(), json::array());
    QVERIFY(!askView(QPoint(300, 4)));

    // Taken after that last report. The script then does what would cause reports otherwise: a
    // pointer move, a new width and an explicit update, which is expected to answer false.
    const int disabled = reportCount();
    const json outcome = run(QStringLiteral(R"(
        document.querySelector('#title').dispatchEvent(new PointerEvent('pointermove', { bubbles: true }));
        document.querySelector('#bar').style.width = '500px';
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        const answer = await kavri.titleBar.update();
        document.querySelector('#bar').style.width = '';
        return [kavri.titleBar.enabled, answer];
    )"));
    // Gives a stray report time to arrive, since its absence is what is tested. The count is read
    // before the reports are enabled again, so only the disabled stretch is measured.
    QTest::qWait(100);
    const int after = reportCount();
    // Enabled again before the checks, so that a failure here does not spoil the tests that
    // follow.
    run(QStringLiteral("kavri.titleBar.enabled = true;"));
    QCOMPARE(outcome, json({{"ok", {false, false}}}));
    QCOMPARE(after, disabled);
}

void TestKavriClient::readyRejectsWithoutChannel_data()
{
    QTest::addColumn<QString>("scripts");
    QTest::addColumn<QString>("message");

    // The page of this test is a plain QWebEnginePage with no channel set, so the transport is
    // missing although both scripts load.
    QTest::newRow("no web channel")
        << R"(<script src="qrc:///qtwebchannel/qwebchannel.js"></script><script src="qrc:///kavri/kavri.js"></script>)"
        << "no web channel: the page has no qt.webChannelTransport";
    QTest::newRow("qwebchannel.js missing")
        << R"(<script src="qrc:///kavri/kavri.js"></script>)"
        << "qwebchannel.js must be loaded before kavri.js";
}

void TestKavriClient::readyRejectsWithoutChannel()
{
    QFETCH(QString, scripts);
    QFETCH(QString, message);

    QWebEnginePage page;
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml(scripts, QUrl(QStringLiteral("qrc:///kavritest/")));
    QVERIFY(loaded.wait(Timeout));
    // Calls a request and not ready itself, so the test shows that the reason for the failed start
    // reaches a caller who never looked at ready.
    const json outcome = run(QStringLiteral("await kavri.request('t', 'echo');"), &page);
    QCOMPARE(outcome["err"]["message"], json(message.toStdString()));
    QCOMPARE(outcome["err"]["isKavriError"], json(true));
}

KAVRI_TEST_MAIN(TestKavriClient)

#include "tst_kavriclient.moc"
