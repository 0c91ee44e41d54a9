// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// A page that does everything a buggy or hostile page can do through the
// channel, end to end in the web engine. After each onslaught the host must
// still be up and answer the next request correctly.
#include <kavri/deferredreply.h>
#include <kavri/signaleventmodule.h>
#include <kavri/webengineview.h>

#include "bridge/webeventdispatch.h"
#include "closingmenumodule.h"
#include "kavritest.h"
#include "pagescript.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QMenu>
#include <QWebEnginePage>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using KavriTest::ClosingMenuModule;

namespace {

// Milliseconds. Bounds a single script run as well as a whole wait for a result; the flood and the
// huge request wait five times as long, 300 seconds.
constexpr int PageTimeout = 60000;

// Replies are compared with this as text, so key order and spacing count as much as the values.
const char *const NoModule = "{\"code\":\"unknown-module\",\"error\":\"can't find module handler\",\"module\":\"nobody\"}";

// Not QStringLiteral: moc cannot read raw strings inside macro arguments.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Measured once the event loop has been idle a while and freed heap pages are
// returned, so what remains is what is still allocated.
qint64 residentBytes()
{
    QTest::qWait(500);
    ::malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // The second field counts resident pages, so it is multiplied by the page size: 5,000 pages of
    // 4,096 bytes give 20,480,000. A file that can't be opened or split gives -1.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

// Answers deferred replies on a thread of its own, echoing their number and
// dropping every seventh, about ten thousand a second; it outlives the views
// whose requests it answers.
class AnsweringThread
{
public:
    AnsweringThread() : worker([this] { run(); }) {}
    // The flag is set under the lock so that the worker can't miss it between testing its
    // condition and going to sleep. The join returns once the queue is drained, so jobs posted
    // earlier are still settled before the members go.
    ~AnsweringThread()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        worker.join();
    }

    // The reply is moved into the queue, and from there to the worker, which alone decides its
    // fate. The notification comes after the unlock so that the woken thread can take the mutex at
    // once.
    void post(DeferredReply reply, int number)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.emplace_back(std::move(reply), number);
        }
        wake.notify_one();
    }

    // Counts dropped replies as well as answered ones, so it reaches the number of posted jobs
    // once the queue has been worked off.
    int settled()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // The condition guards against spurious wakeups. Stopping with jobs still queued also
            // passes it, and the loop then goes on until the queue is empty.
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;
            std::pair<DeferredReply, int> job = std::move(queue.front());
            queue.pop_front();
            // The lock is released while a job is handled, so post() in the request handler
            // doesn't wait for the pause or for the answer.
            lock.unlock();
            // At 100 microseconds a job, 20,000 jobs take at least two seconds, which leaves time
            // to drop the view midway.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            // Job 8 is answered with 8, while 0, 7 and 14 are let go unanswered by assigning an
            // empty reply over them.
            if (job.second % 7)
                job.first.answer(job.second);
            else
                job.first = DeferredReply();
            // The count rises after the job is finished, so settled() doesn't include one that is
            // still being answered.
            lock.lock();
            ++count;
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<DeferredReply, int>> queue;
    bool stopping = false;
    int count = 0;
    // Declared last because members are constructed in order: the thread starts in run() at once
    // and needs the mutex, the condition and the queue to exist.
    std::thread worker;
};

} // namespace

// The tests drive the page by script through run(), which starts work in it, and pick up the
// outcome with waitForResult() or by polling the page's own counters. init() and cleanup() give
// them a fresh view and echo module, and verifyStillAnswering() is the common check after an
// onslaught.
class TestHostilePage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void floodIsAnsweredInOrderAndMemorySettles();
    void hugeRequest();
    void deepNesting_data();
    void deepNesting();
    void awkwardCharacters_data();
    void awkwardCharacters();
    void pageCannotAddModules();
    void deleteLaterFromPage();
    void navigationWithRequestsInFlight();
    void deferredFloodWithTheViewDroppedMidFlight();
    void pageKeepsSendingWhileMenuIsOpen();

private:
    QVariant run(const QString &script);
    QVariant waitForResult(int timeout = PageTimeout);
    QStringList ask(const QStringList &texts);
    void verifyStillAnswering();
    WebEventDispatch *dispatcher() const;

    QUrl pageUrl;
    QUrl elsewhereUrl;
    std::unique_ptr<WebEngineView> view;
    // Set and used in init(). The menu test registers other modules under the same name, so don't
    // rely on this pointer later in a test.
    SignalEventModule *echo = nullptr;
    // Requests that reached the module made in init(). Tests that send several batches compare
    // differences, since the helpers' own requests are counted too.
    qint64 echoCalls = 0;
};

void TestHostilePage::initTestCase()
{
    // hostilepage.html holds the page's side: flood(), ask() and askSystem().
    pageUrl = QUrl(QStringLiteral("qrc:/reliability/hostilepage.html"));
    elsewhereUrl = QUrl(QStringLiteral("qrc:/reliability/elsewhere.html"));
}

// A fresh view per test: one onslaught must not hide behind another's state.
void TestHostilePage::init()
{
    view = std::make_unique<WebEngineView>(pageUrl);
    echo = new SignalEventModule("echo");
    echoCalls = 0;
    connect(echo, &SignalEventModule::onmessage, this, [this](const std::string &eventName, json &parameter) {
        ++echoCalls;
        // Answers with the size of the string in UTF-8 bytes instead of the string, so a huge
        // request doesn't need an equally huge reply. The reference avoids another copy of it, and
        // data that is not a string gives null.
        if (eventName == "length") {
            const json &data = parameter["data"];
            parameter["response"] = data.is_string() ? json(data.get_ref<const std::string &>().size()) : json();
        } else {
            parameter["response"] = parameter["data"];
        }
        // True marks the event as handled; false would turn the reply into an unhandled-event
        // error.
        return true;
    });
    view->addEventModule(echo);
    view->resize(400, 300);
    view->show();
    // The page announces itself through its title. A script run before that could find the page's
    // functions or its channel not yet there.
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("ready"), PageTimeout);
}

// Resetting an empty pointer does nothing, which matters to the tests that have already destroyed
// or released the view themselves.
void TestHostilePage::cleanup()
{
    view.reset();
}

// Looks for a direct child of this type under whatever name and gives null if there is none. It
// needs a live view, so it can't be called after view.reset() or view.release().
WebEventDispatch *TestHostilePage::dispatcher() const
{
    return view->findChild<WebEventDispatch *>(QString(), Qt::FindDirectChildrenOnly);
}

QVariant TestHostilePage::run(const QString &script)
{
    return KavriTest::runScript(view->page(), script, PageTimeout);
}

// Polls window.result about every 20 ms and takes undefined or null to mean not finished. The page
// must therefore clear the old value before new work starts, or an earlier result would be
// returned. On timeout the invalid variant converts to an empty list or map, so the caller's
// comparison fails rather than hangs.
QVariant TestHostilePage::waitForResult(int timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeout) {
        const QVariant value = run(QStringLiteral("window.result"));
        if (value.isValid() && !value.isNull())
            return value;
        QTest::qWait(20);
    }
    return QVariant();
}

// A JSON array of strings is also a valid JavaScript literal, so quotes and backslashes in the
// request texts need no escaping by hand. A timeout gives an empty list.
QStringList TestHostilePage::ask(const QStringList &texts)
{
    run(QStringLiteral("ask(%1)").arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson())));
    return waitForResult().toStringList();
}

// Asks for one module that exists and one that doesn't, so both the normal path and the error path
// must still work. A failed check here leaves this helper only; the calling test runs on.
void TestHostilePage::verifyStillAnswering()
{
    QVERIFY(dispatcher());
    const QStringList replies = ask({text(R"({"module":"echo","event":"e","data":{"still":"here"}})"),
                                     text(R"({"module":"nobody"})")});
    QCOMPARE(replies, QStringList({text(R"({"data":{"still":"here"}})"),
                                   text(NoModule)}));
}

void TestHostilePage::floodIsAnsweredInOrderAndMemorySettles()
{
    constexpr int Requests = 100000;
    qint64 afterFirst = 0;
    for (int round = 1; round <= 3; ++round) {
        // Taken at the start of the round, so that the check below counts this round's 100,000
        // requests and not those of earlier rounds.
        const qint64 calls = echoCalls;
        run(QStringLiteral("flood(%1)").arg(Requests));
        const QVariantMap result = waitForResult(5 * PageTimeout).toMap();
        QCOMPARE(result.value(QStringLiteral("answered")).toInt(), Requests);
        QCOMPARE(result.value(QStringLiteral("wrong")).toInt(), 0);
        QVERIFY(result.value(QStringLiteral("inOrder")).toBool());
        QCOMPARE(echoCalls - calls, qint64(Requests));
        const qint64 rss = residentBytes();
        qInfo("flood round %d: %d requests answered in order in %.0f ms, host resident memory %lld KiB", round,
              Requests, result.value(QStringLiteral("ms")).toDouble(), rss / 1024);
        // The first round serves as the baseline: caches and heap pools that grow once under load
        // are then already in the figure.
        if (round == 1)
            afterFirst = rss;
    }
    const qint64 afterThird = residentBytes();
    // The web engine's browser side lives in this process and moves by a few
    // MiB between rounds; 200,000 more requests leaking even 120 bytes each
    // (far less than one parsed envelope) would exceed the margin.
    const qint64 margin = 24 << 20;
    qInfo("resident memory after round 1: %lld KiB, after round 3: %lld KiB, margin %lld KiB", afterFirst / 1024,
          afterThird / 1024, margin / 1024);
    // 24 MiB is 25,165,824 bytes, or about 125 bytes for each of the 200,000 requests after the
    // baseline. Memory that shrank gives a negative difference and passes.
    QVERIFY2(afterThird - afterFirst < margin, "resident memory grew across flood rounds");
    verifyStillAnswering();
}

void TestHostilePage::hugeRequest()
{
    constexpr int Bytes = 50 * 1024 * 1024;
    // The page builds the string itself, so the script handed to the engine stays short. An x
    // takes one byte in UTF-8, so the length reported must equal Bytes, 52,428,800.
    run(QStringLiteral("ask([JSON.stringify({module: 'echo', event: 'length', data: 'x'.repeat(%1)})])").arg(Bytes));
    const QStringList replies = waitForResult(5 * PageTimeout).toStringList();
    QCOMPARE(replies, QStringList(text(R"({"data":%1})").arg(Bytes)));
    qInfo("request of %d bytes of data answered", Bytes);
    verifyStillAnswering();
}

// A row's text is open repeated depth times, followed by close repeated depth times.
void TestHostilePage::deepNesting_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<int>("depth");

    QTest::newRow("arrays, 1,000,000") << QStringLiteral("[") << QStringLiteral("]") << 1000000;
    QTest::newRow("objects, 1,000,000") << QStringLiteral("{\"a\":") << QStringLiteral("}") << 1000000;
    // Repeating the empty closing text adds nothing, so the input ends a million levels deep
    // without a single closing bracket.
    QTest::newRow("arrays, unclosed") << QStringLiteral("[") << QString() << 1000000;
    // These texts already hold their nesting and are used once: 512 arrays inside the envelope's
    // object make 513 levels. Unlike the other rows this is otherwise a proper envelope for the
    // echo module, so only its depth can get it refused.
    QTest::newRow("arrays, 513 in data")
        << QStringLiteral("{\"module\":\"echo\",\"data\":") + QStringLiteral("[").repeated(512)
        << QStringLiteral("]").repeated(512) + QStringLiteral("}") << 1;
}

void TestHostilePage::deepNesting()
{
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(int, depth);

    // Gives an expression such as ["["][0].repeat(1000000), so the long text is built in the page.
    // Wrapping the piece in a JSON array gets it quoted correctly, which the quotes in the objects
    // row need, and [0] takes it out again.
    const QString build = QStringLiteral("%1.repeat(%3) + %2.repeat(%3)")
                              .arg(QString::fromUtf8(QJsonDocument(QJsonArray{open}).toJson(QJsonDocument::Compact)) + QStringLiteral("[0]"),
                                   QString::fromUtf8(QJsonDocument(QJsonArray{close}).toJson(QJsonDocument::Compact)) + QStringLiteral("[0]"))
                              .arg(depth);
    run(QStringLiteral("ask([%1])").arg(build));
    const QStringList replies = waitForResult().toStringList();
    QCOMPARE(replies.size(), 1);
    const json reply = json::parse(replies[0].toStdString());
    // Exactly two members: a request refused while parsing has no module or event that the reply
    // could name.
    QVERIFY2(reply.size() == 2 && reply["error"].is_string() && reply["code"] == "bad-request", qPrintable(replies[0]));
    qInfo("nesting %d levels deep (%d characters): %s", depth * (depth == 1 ? 513 : 1),
          int(depth * (open.size() + close.size())), qPrintable(replies[0].left(120)));

    // Sends the same text down the system event path, which answers with a boolean instead of a
    // reply text and must refuse it too.
    run(QStringLiteral("askSystem([%1])").arg(build));
    QCOMPARE(waitForResult().toList(), QVariantList({false}));
    verifyStillAnswering();
}

// The reply column holds either the exact text expected or one of the words error, any and unknown
// module, which awkwardCharacters() turns into looser checks.
void TestHostilePage::awkwardCharacters_data()
{
    QTest::addColumn<QString>("request"); // a JavaScript expression giving the request text
    QTest::addColumn<QString>("reply");

    // The JavaScript literal turns the doubled backslash into a single one, so the envelope
    // carries a JSON escape and not the character itself.
    QTest::newRow("escaped U+0000 in data")
        << text(R"('{"module":"echo","data":"a\\u0000b"}')") << text(R"({"data":"a\u0000b"})");
    // What is left before the cut is an unfinished string in an unfinished object, hence the
    // error. In the next row the cut falls after a complete envelope, which is answered normally.
    QTest::newRow("raw U+0000 cuts the text")
        << text(R"('{"module":"echo","data":"a' + String.fromCharCode(0) + 'b"}')")
        << QStringLiteral("error");
    QTest::newRow("raw U+0000 after a whole envelope")
        << text(R"('{"module":"echo","data":1}' + String.fromCharCode(0) + 'junk')")
        << text(R"({"data":1})");
    QTest::newRow("escaped lone high surrogate")
        << text(R"('{"module":"echo","data":"\\ud800"}')") << QStringLiteral("error");
    QTest::newRow("escaped lone low surrogate")
        << text(R"('{"module":"echo","data":"x\\udc00"}')") << QStringLiteral("error");
    // Two escapes form one character, which comes back as plain UTF-8 and not as escapes.
    QTest::newRow("escaped pair")
        << text(R"('{"module":"echo","data":"\\ud83d\\ude00"}')")
        << text(R"({"data":"%1"})").arg(QString::fromUtf8("\xf0\x9f\x98\x80"));
    // Either outcome is accepted, an echo or an error, as long as the reply is well-formed JSON.
    QTest::newRow("raw lone surrogate in data")
        << text(R"('{"module":"echo","data":"a' + String.fromCharCode(0xd800) + 'b"}')")
        << QStringLiteral("any");
    QTest::newRow("raw lone surrogate in module name")
        << text(R"('{"module":"echo' + String.fromCharCode(0xdfff) + '"}')")
        << QStringLiteral("unknown module");
    // The escaped character is part of the name, so this is not the module echo. A comparison that
    // stopped at the first zero byte would find it by mistake.
    QTest::newRow("U+0000 in module name")
        << text(R"('{"module":"echo\\u0000"}')") << QStringLiteral("unknown module");
    QTest::newRow("U+0000 in event name")
        << text(R"('{"module":"nobody\\u0000x","event":"a\\u0000b"}')")
        << QStringLiteral("unknown module");
}

void TestHostilePage::awkwardCharacters()
{
    QFETCH(QString, request);
    QFETCH(QString, reply);

    run(QStringLiteral("ask([%1])").arg(request));
    const QStringList replies = waitForResult().toStringList();
    QCOMPARE(replies.size(), 1);
    qInfo("%s => %s", qPrintable(request), qPrintable(replies[0]));
    const json parsed = json::parse(replies[0].toStdString());
    if (reply == QLatin1String("error"))
        QVERIFY2(parsed.size() == 2 && parsed["error"].is_string() && parsed["code"].is_string(), qPrintable(replies[0]));
    else if (reply == QLatin1String("any"))
        QVERIFY2(parsed.contains("data") ? parsed.size() == 1 : parsed.contains("error"), qPrintable(replies[0]));
    else if (reply == QLatin1String("unknown module"))
        QVERIFY2(parsed["code"] == "unknown-module" && parsed["error"] == "can't find module handler",
                 qPrintable(replies[0]));
    else
        QCOMPARE(replies[0], reply);

    // No row names a system event that the view takes, so false is expected even where the text is
    // a valid envelope.
    run(QStringLiteral("askSystem([%1])").arg(request));
    QCOMPARE(waitForResult().toList(), QVariantList({false}));
    verifyStillAnswering();
}

void TestHostilePage::pageCannotAddModules()
{
    // Tries seven argument lists and counts the exceptions, then sends an ordinary request whose
    // reply delivers the result. The result is cleared first so that the wait can't end on an
    // older value.
    run(text(R"(
        window.result = null;
        var calls = [[null], [5], ["echo"], [{}], [dispatch], [dispatch, false], [null, true]];
        var thrown = 0;
        calls.forEach(function (args) {
            try { dispatch.addEventModule.apply(dispatch, args); } catch (e) { ++thrown; }
        });
        dispatch.msgToQt(JSON.stringify({module: "echo", data: "after"}), function (reply) {
            window.result = {reply: reply, thrown: thrown, calls: calls.length};
        });
    )"));
    // Seven of seven must throw: a method that isn't published reads as undefined, and calling
    // apply on that raises an exception in the page.
    const QVariantMap result = waitForResult().toMap();
    // Registering modules is the host's: the channel does not publish it.
    QCOMPARE(result.value(QStringLiteral("thrown")).toInt(), result.value(QStringLiteral("calls")).toInt());
    QCOMPARE(result.value(QStringLiteral("reply")).toString(), text(R"({"data":"after"})"));
    // The dispatcher must not have filed itself (or anything) as a module.
    QCOMPARE(ask({text(R"({"module":""})"), text(R"({"module":"WebEventDispatch"})")}),
             QStringList({text("{\"code\":\"unknown-module\",\"error\":\"can't find module handler\",\"module\":\"\"}"),
                          text("{\"code\":\"unknown-module\",\"error\":\"can't find module handler\","
                               "\"module\":\"WebEventDispatch\"}")}));
    verifyStillAnswering();
}

void TestHostilePage::deleteLaterFromPage()
{
    // Turns null if the dispatcher is destroyed, so it can be tested afterwards without touching
    // freed memory.
    QPointer<WebEventDispatch> dispatch = dispatcher();
    run(QStringLiteral("dispatch.deleteLater(); window.result = 'called';"));
    // This shows only that the script ran to its end. The call itself reaches the host
    // asynchronously, which is why the waits follow.
    QCOMPARE(waitForResult().toString(), QStringLiteral("called"));
    // Give a deferred delete every chance to run.
    QTest::qWait(200);
    // Deferred deletes are tied to the event loop level they were posted from and may be held
    // back; asking for them explicitly runs them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(200);
    qInfo("dispatcher after the page's deleteLater: %s", dispatch ? "alive" : "deleted");
    QVERIFY(dispatch);
    verifyStillAnswering();
}

void TestHostilePage::navigationWithRequestsInFlight()
{
    constexpr int Requests = 20000;
    for (int trip = 1; trip <= 3; ++trip) {
        const qint64 before = echoCalls;
        // flood() only queues the calls; the page is gone before most replies come.
        run(QStringLiteral("flood(%1)").arg(Requests));
        view->load(elsewhereUrl);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("elsewhere"), PageTimeout);
        // Anything from none to all 20,000 may have arrived by now, depending on timing, so the
        // number is logged and not checked.
        const qint64 whileAway = echoCalls - before;
        // Trips 1 and 3 return through the history, trip 2 loads the page anew, so both ways back
        // are covered.
        if (trip % 2)
            view->back();
        else
            view->load(pageUrl);
        // A page restored from history shows its old title before its script runs.
        QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("document.title === 'ready' && !!window.dispatch")).toBool(),
                                 PageTimeout);
        qInfo("trip %d: %d requests sent before leaving, %lld reached the module by the time the other page "
              "showed, %lld by the time the page was back", trip, Requests, whileAway, echoCalls - before);
        verifyStillAnswering();
        // A failed check inside the helper doesn't end this test, so the loop has to stop itself.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestHostilePage::deferredFloodWithTheViewDroppedMidFlight()
{
    constexpr int Requests = 20000;
    AnsweringThread answers;
    auto *later = new SignalEventModule("later");
    // The module is its own context object, so the connection ends with it and the handler can't
    // run once the view has taken the module down.
    connect(later, &SignalEventModule::onmessage, later, [&answers](const std::string &, json &parameter) {
        // The reply is taken out of the request and handed to the thread, so the handler returns
        // at once and the answer comes later.
        answers.post(DeferredReply::take(parameter), parameter["data"].get<int>());
        return true;
    });
    view->addEventModule(later);

    run(QStringLiteral("floodDeferred(%1)").arg(Requests));
    // Waiting for more than 1,000 answers makes sure that some replies were dropped by then, since
    // every seventh number is, while many more are still queued.
    QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("deferred.answered > 1000")).toBool(), PageTimeout);
    const QVariantMap midFlight = run(QStringLiteral("window.deferred")).toMap();
    QCOMPARE(midFlight.value(QStringLiteral("wrong")).toInt(), 0);
    QVERIFY(midFlight.value(QStringLiteral("abandoned")).toInt() > 0);
    verifyStillAnswering();

    // The view goes while the page still sends and the thread still answers.
    const int settledBefore = answers.settled();
    view.reset();
    // If everything had been settled already, the reset would have interrupted nothing and the
    // test would prove nothing.
    QVERIFY2(settledBefore < Requests, "the view must go while answers are still to come");
    // The thread has to work through replies whose page no longer exists, and both answering and
    // dropping them must still finish.
    QTRY_COMPARE_WITH_TIMEOUT(answers.settled(), Requests, PageTimeout);
    qInfo("%d deferred requests sent: %d answered on the page (%d of them abandoned) when it went, %d settled by then, "
          "%d in all",
          Requests, midFlight.value(QStringLiteral("answered")).toInt(),
          midFlight.value(QStringLiteral("abandoned")).toInt(), settledBefore, answers.settled());
}

// The menu opens after its request's reply has left, so what the page sends
// while it is open is answered at once, in full and in order, and dropped
// harmlessly when the menu's action closes the view.
void TestHostilePage::pageKeepsSendingWhileMenuIsOpen()
{
    view->addEventModule(new ClosingMenuModule(view.get()));
    // Stays usable after view.release() and turns null when the view is destroyed, which is how
    // the end of the second half is detected.
    QPointer<WebEngineView> guard = view.get();

    int replacements = 0;
    int answeredWhileOpen = 0;
    QString choice;
    QTimer driver;
    driver.setInterval(20);
    // The timer also fires inside the menu's own event loop, which is how the test acts while the
    // menu is open. Ticks without an open menu do nothing.
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !guard)
            return;
        // The host swaps the page's echo module while the menu is open.
        auto *echoAgain = new SignalEventModule("echo");
        connect(echoAgain, &SignalEventModule::onmessage, echoAgain, [&answeredWhileOpen](const std::string &, json &parameter) {
            answeredWhileOpen += QApplication::activePopupWidget() != nullptr;
            parameter["response"] = parameter["data"];
            return true;
        });
        // Registered under the same name, so it takes the place of the previous echo module, and
        // the page's next request goes to the new one.
        guard->addEventModule(echoAgain);
        // Lets the menu stay open for 25 ticks, about half a second. The count runs on across both
        // menus, so they are closed at 25 and at 50.
        if (++replacements % 25)
            return;
        // Stopped before the key press, because the action it triggers may run an event loop in
        // which another tick would replace modules again.
        driver.stop();
        for (QAction *action : menu->actions()) {
            if (action->text() == choice)
                menu->setActiveAction(action);
        }
        // Must stay the last step: with Close window chosen, the view and the menu may be on their
        // way out when this returns.
        QTest::keyClick(menu, Qt::Key_Return);
    });

    // The page asks for the menu, then sends a request and a system event
    // every millisecond, checking each reply.
    const QString openMenu = QStringLiteral(R"JS(
        window.during = {sent: 0, answered: 0, wrong: 0, system: 0, menuReply: null};
        dispatch.msgToQt(JSON.stringify({module: "menu", event: "context-menu"}), function (r) { during.menuReply = r; });
        window.sender = setInterval(function () {
            var i = during.sent++;
            dispatch.msgToQt(JSON.stringify({module: "echo", event: "e", data: i}), function (reply) {
                if (reply !== '{"data":' + i + '}' || during.answered !== i) ++during.wrong;
                ++during.answered;
            });
            dispatch.sysmsgToQt(JSON.stringify({event: "titlebar-hover", data: []}), function (answer) {
                if (answer) ++during.system;
            });
        }, 1);
        true;
    )JS");

    // The driver runs first: the menu opens and must close inside run().
    choice = QStringLiteral("Stay");
    driver.start();
    run(openMenu);
    QTRY_VERIFY_WITH_TIMEOUT(!driver.isActive(), PageTimeout);
    // Sending has to stop before the wait below, or the number sent would keep moving ahead of the
    // number answered.
    run(QStringLiteral("clearInterval(window.sender)"));
    QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("during.menuReply !== null && during.answered === during.sent")).toBool(),
                             PageTimeout);
    const QVariantMap during = run(QStringLiteral("window.during")).toMap();
    qInfo("menu left with Stay: echo module replaced %d times while it was open; page sent %d requests from the menu's opening on, "
          "%d answered, %d of them while it was open (%d wrong or out of order), %d system events taken; menu reply %s",
          replacements, during.value(QStringLiteral("sent")).toInt(), during.value(QStringLiteral("answered")).toInt(),
          answeredWhileOpen, during.value(QStringLiteral("wrong")).toInt(), during.value(QStringLiteral("system")).toInt(),
          qPrintable(during.value(QStringLiteral("menuReply")).toString()));
    QVERIFY(during.value(QStringLiteral("sent")).toInt() > 0);
    // Without this the test could pass although the requests were held back until the menu had
    // closed.
    QVERIFY(answeredWhileOpen > 0);
    QCOMPARE(during.value(QStringLiteral("wrong")).toInt(), 0);
    // The page sends one system event with each request, so the two counts must agree.
    QCOMPARE(during.value(QStringLiteral("system")).toInt(), during.value(QStringLiteral("sent")).toInt());
    QCOMPARE(during.value(QStringLiteral("menuReply")).toString(), QStringLiteral("{}"));

    // Again, and this time the menu's action closes the view.
    choice = QStringLiteral("Close window");
    driver.start();
    // Started without waiting for a result, unlike run(), because the view may be destroyed before
    // the script's value comes back.
    view->page()->runJavaScript(openMenu);
    // The view deletes itself when the menu's action closes it, so the pointer gives up ownership;
    // otherwise cleanup() would delete it a second time.
    view.release();
    QTRY_VERIFY_WITH_TIMEOUT(!guard, PageTimeout);
    qInfo("menu left with Close window after %d more replacements: the view closed itself with requests queued",
          replacements - 25);
    // 25 replacements for each menu. A different number would mean that the driver ran on after a
    // menu was closed or stopped too early.
    QCOMPARE(replacements, 50);
}

KAVRI_TEST_MAIN(TestHostilePage)
#include "tst_hostilepage.moc"
