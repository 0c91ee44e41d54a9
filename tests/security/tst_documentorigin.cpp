// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// A document's life with real pages from two origins on 127.0.0.1: what
// begins a document and what does not, whose answers reach whom, a document
// judged by what it committed as, a refused page told so, and requests the
// page gives up on. Pages report through their own variables, read with
// runJavaScript, never through the bridge.
#include <kavri/deferredreply.h>
#include <kavri/webengineview.h>

#include "bridge/webeventdispatch.h"
#include "kavritest.h"
#include "pagescript.h"
#include "pageserver.h"
#include "testmodules.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QWebEngineNavigationRequest>
#endif

#include <memory>
#include <vector>

using KavriTest::PageServer;
using KavriTest::ScriptedModule;

namespace {

// An upper bound in milliseconds for one wait: the QTRY macros poll and go on as soon as their
// condition holds, so a passing run rarely comes near it. Checks that something does not happen
// use short fixed waits instead, since they have nothing to poll for.
constexpr int Timeout = 20000;

// A resource that cannot be opened gives the same empty array as an empty one; initTestCase()
// checks for that before it serves the scripts.
QByteArray resource(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// kavri.js in a page that keeps what it got.
QByteArray clientPage(const QByteArray &extra = QByteArray())
{
    // state.ready stays null until kavri.ready settles, then holds 'ok' or the error's message, so
    // "not null" is true for an accepted and for a refused page. Each ask() ends in exactly one of
    // the two lists once its promise settles. The extra markup comes last, so state and ask exist
    // before it is parsed.
    return "<!DOCTYPE html><title>doc</title><script src=\"/qwebchannel.js\"></script>"
           "<script src=\"/kavri.js\"></script><script>"
           "window.state = { ready: null, answers: [], rejected: [] };"
           "kavri.ready.then(() => state.ready = 'ok', e => state.ready = e.message);"
           "window.ask = (options) => kavri.request('slow', 'work', null, options)"
           "  .then(d => state.answers.push(d), e => state.rejected.push(e.message));"
           "</script>" + extra;
}

// Qt's own client only, which keeps every text it was given.
QByteArray rawPage(const QByteArray &channelScript)
{
    // A call's direct return value lands in replies, a text sent later through replyToWeb in
    // answers. state has no version until the channel's callback has run, and the callback sets it
    // after connecting, so a test that sees a version knows that raw is set and the listener is in
    // place. The script's address is a parameter because the http: page, the file: page and the
    // renamed page each need another form of it.
    return "<!DOCTYPE html><title>raw</title><script src=\"" + channelScript + "\"></script><script>"
           "window.state = { replies: [], answers: [] };"
           "new QWebChannel(qt.webChannelTransport, (channel) => {"
           "  window.raw = channel.objects.WebEventDispatch;"
           "  raw.replyToWeb.connect((text) => state.answers.push(text));"
           "  state.version = raw.bridgeVersion; });"
           "window.send = (text) => raw.msgToQt(text, (reply) => state.replies.push(reply));"
           "</script>";
}

// A foreign page that listens on the transport from its first script, and
// with restless also calls a module through it at once and every
// millisecond, with no client of its own. It keeps every text it gets.
QByteArray listenerPage(bool restless)
{
    const int method = WebEventDispatch::staticMetaObject.indexOfMethod("msgToQt(QString)");
    QByteArray page = "<!DOCTYPE html><title>listener</title><script>"
                      "window.got = []; qt.webChannelTransport.onmessage = (m) => got.push(m.data);";
    if (restless) {
        page += "let id = 1000; const call = () => qt.webChannelTransport.send(JSON.stringify({type: 6,"
                " object: 'WebEventDispatch', method: " + QByteArray::number(method)
              + ", args: ['{\"module\":\"slow\",\"event\":\"work\"}'], id: id++}));"
                "for (let i = 0; i < 50; ++i) call(); setInterval(call, 1);";
    }
    return page + "</script>";
}

// Refuses every navigation to a URL whose path says so.
class RefusingPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Only the path is compared, so the refusal works for either server. The page stands in for
    // one that the host supplies to the view.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (url.path() == QLatin1String("/refused"))
            return false;
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

} // namespace

class TestDocumentOrigin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void navigationThatReplacesNothingKeepsTheDocument_data();
    void navigationThatReplacesNothingKeepsTheDocument();
    void answersStayWithTheirDocument_data();
    void answersStayWithTheirDocument();
    void renamedDocumentStaysWhatItCommittedAs();
    void documentRenamedBeforeItsClientStaysRefused();
    void refusedPageIsTold();
    void foreignDocumentGetsNothing_data();
    void foreignDocumentGetsNothing();
    void answerDroppedForADocumentThatNeverCalls();
    void refusedPageThatKeepsCallingCostsABoundedAmount();
    void pageGivesUpOnARequest_data();
    void pageGivesUpOnARequest();

private:
    // The default condition suits clientPage() only. In rawPage() state.ready is undefined, which
    // is also "not null", so the wait would end before the channel is connected; tests of that
    // page pass a condition on state.version.
    void open(const QUrl &url, const char *ready = "window.state && state.ready !== null");
    QVariant js(const QString &code) { return KavriTest::runScript(view->page(), code, Timeout); }
    QUrl at(PageServer &server, const char *path) const { return server.url(QString::fromLatin1(path)); }

    PageServer home;
    PageServer other;
    QTemporaryDir files;
    std::unique_ptr<WebEngineView> view;
    ScriptedModule *slow = nullptr;
    // Requests in the order they reached the module, across documents: taken[0] stays the first
    // document's even after a second document has asked.
    std::vector<DeferredReply> taken;
    int connected = 0;
    int gone = 0;
};

void TestDocumentOrigin::initTestCase()
{
    QVERIFY(home.isListening() && other.isListening());
    QVERIFY(files.isValid());
    const QByteArray channel = resource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    const QByteArray client = resource(QStringLiteral(":/kavri/kavri.js"));
    QVERIFY(!channel.isEmpty() && !client.isEmpty());
    for (PageServer *server : {&home, &other}) {
        server->page(QStringLiteral("/qwebchannel.js"), channel, "text/javascript");
        server->page(QStringLiteral("/kavri.js"), client, "text/javascript");
        server->page(QStringLiteral("/page"), clientPage());
        server->page(QStringLiteral("/raw"), rawPage("/qwebchannel.js"));
        server->hang(QStringLiteral("/hang"));
        server->page(QStringLiteral("/restless"), listenerPage(true));
        server->page(QStringLiteral("/listener"), listenerPage(false));
    }
    // Its load never finishes: an image that never arrives.
    home.page(QStringLiteral("/loading"), clientPage("<img src=\"/hang\">"));
    home.page(QStringLiteral("/download"), QByteArray(64, 'x'), "application/octet-stream");

    // A file: page beside the application's directory, with Qt's client next to it.
    for (const char *dir : {"app", "outside"})
        QVERIFY(QDir(files.path()).mkpath(QString::fromLatin1(dir)));
    QFile script(files.filePath(QStringLiteral("outside/qwebchannel.js")));
    QVERIFY(script.open(QIODevice::WriteOnly) && script.write(channel) == channel.size());
    QFile page(files.filePath(QStringLiteral("outside/page.html")));
    const QByteArray raw = rawPage("qwebchannel.js");
    QVERIFY(page.open(QIODevice::WriteOnly) && page.write(raw) == raw.size());
    // One that renames itself into the application's directory before its client starts.
    QFile early(files.filePath(QStringLiteral("outside/early.html")));
    const QByteArray inside = QUrl::fromLocalFile(files.filePath(QStringLiteral("app/page.html"))).toEncoded();
    // Its script by full URL: the rename moves the base of relative ones.
    const QByteArray channelUrl = QUrl::fromLocalFile(files.filePath(QStringLiteral("outside/qwebchannel.js"))).toEncoded();
    const QByteArray renaming = "<script>try { history.pushState({}, '', '" + inside + "'); } catch (e) {}</script>"
                              + rawPage(channelUrl);
    QVERIFY(early.open(QIODevice::WriteOnly) && early.write(renaming) == renaming.size());
}

void TestDocumentOrigin::init()
{
    view = std::make_unique<WebEngineView>(new RefusingPage, QUrl(QStringLiteral("about:blank")));
    // Only the first server is allowed. The other one counts as a refused origin until a test
    // allows it as well.
    view->allowOrigin(at(home, "/"));
    slow = new ScriptedModule("slow");
    // Taking the reply keeps the request open after the handler returns, so each test decides
    // when, and after which navigation, it is answered.
    slow->handler = [this](const std::string &, json &envelope) {
        taken.push_back(DeferredReply::take(envelope));
        return true;
    };
    view->addEventModule(slow);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // A host's handler after the view's own.
    connect(view->page(), &QWebEnginePage::navigationRequested, this, [](QWebEngineNavigationRequest &request) {
        if (request.url().path() == QLatin1String("/refused-by-signal"))
            request.reject();
    });
#endif
    // Zeroed for each test, so that a count of 1 or 2 speaks of this view's documents alone.
    connected = gone = 0;
    connect(view.get(), &WebEngineView::pageConnected, this, [this] { ++connected; });
    connect(view.get(), &WebEngineView::pageGone, this, [this] { ++gone; });
    view->resize(400, 300);
    view->show();
}

void TestDocumentOrigin::cleanup()
{
    // The replies go first, while the view whose requests they belong to still exists.
    taken.clear();
    view.reset();
}

void TestDocumentOrigin::open(const QUrl &url, const char *ready)
{
    // The document before it must not answer for it.
    QSignalSpy loaded(view->page(), &QWebEnginePage::loadFinished);
    view->load(url);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), Timeout);
    // A finished load is not enough, because the client connects asynchronously after it. The
    // conditions start with window.state so that a page without it yields a false value instead of
    // an exception.
    QTRY_VERIFY_WITH_TIMEOUT(js(QString::fromLatin1(ready)).toBool(), Timeout);
}

void TestDocumentOrigin::navigationThatReplacesNothingKeepsTheDocument_data()
{
    QTest::addColumn<QString>("navigate");
    QTest::newRow("refused by the host's page") << "location.href = '/refused'";
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QTest::newRow("refused in navigationRequested") << "location.href = '/refused-by-signal'";
#endif
    QTest::newRow("a download") << "location.href = '/download'";
    // The 300 ms let the navigation get under way before it is stopped; with no answer from the
    // server by then, nothing has been committed.
    QTest::newRow("stopped before it answers") << "location.href = '/hang'; setTimeout(() => window.stop(), 300)";
}

void TestDocumentOrigin::navigationThatReplacesNothingKeepsTheDocument()
{
    QFETCH(QString, navigate);
    open(at(home, "/page"));
    // The page can see itself ready before the host's signal has been counted, so the count is
    // polled.
    QTRY_COMPARE_WITH_TIMEOUT(connected, 1, Timeout);
    js(QStringLiteral("ask(); true"));
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), std::size_t(1), Timeout);

    // A navigation the host refuses announces nothing; the others finish.
    QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
    js(navigate + QStringLiteral("; true"));
    finished.wait(3000);
    // Time for a late pageGone to arrive; without it the check for zero could pass too early.
    QTest::qWait(300);
    // The document is still there, still waits, and gets its answer.
    QCOMPARE(gone, 0);
    QVERIFY(taken[0].isWaiting());
    taken[0].answer("still here");
    QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("state.answers.join()")).toString(), QStringLiteral("still here"), Timeout);
    // And its next request is answered as well.
    js(QStringLiteral("ask(); true"));
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), std::size_t(2), Timeout);
    taken[1].answer("again");
    QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("state.answers.length")).toInt(), 2, Timeout);
    // Still the first connection: a document that had been dropped and connected again would have
    // raised this to 2.
    QCOMPARE(connected, 1);
}

void TestDocumentOrigin::answersStayWithTheirDocument_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("navigate");
    QTest::addColumn<bool>("otherOrigin");
    // Qt announces no navigation that starts while a load is under way.
    QTest::newRow("same origin, while the first still loads") << "/loading" << "location.href = '/page'" << false;
    // The script is left empty here, and the test builds it from the other server's address.
    QTest::newRow("another allowed origin") << "/page" << "" << true;
    QTest::newRow("a reload by the page") << "/page" << "location.reload()" << false;
}

void TestDocumentOrigin::answersStayWithTheirDocument()
{
    QFETCH(QString, first);
    QFETCH(QString, navigate);
    QFETCH(bool, otherOrigin);
    // Allowed in every row, so the second document connects instead of being refused, and the test
    // is about whose answer it is, not about access.
    view->allowOrigin(at(other, "/"));
    const QUrl firstUrl = home.url(first);
    // Not open(), which waits for loadFinished: the page in the first row never finishes loading,
    // though its client does become ready.
    view->load(firstUrl);
    QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("window.state && state.ready")).toString(), QStringLiteral("ok"), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(connected, 1, Timeout);
    js(QStringLiteral("ask(); true"));
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), std::size_t(1), Timeout);
    QObject job;
    bool stopped = false;
    taken[0].whenNotWaiting(&job, [&stopped] { stopped = true; });

    auto *dispatch = view->findChild<WebEventDispatch *>();
    // Created after the first request and before the navigation, so it counts every text pushed to
    // a page from here on, whichever document it was meant for.
    QSignalSpy answers(dispatch, &WebEventDispatch::replyToWeb);
    if (otherOrigin)
        navigate = QStringLiteral("location.href = '%1'").arg(at(other, "/page").toString());
    js(navigate + QStringLiteral("; true"));
    QTRY_COMPARE_WITH_TIMEOUT(connected, 2, Timeout);
    // Compared without waiting: by the time the second document is connected, the first must
    // already have been reported gone, and only once.
    QCOMPARE(gone, 1);
    QVERIFY(!taken[0].isWaiting());
    QTRY_VERIFY(stopped);

    // The old document's answer reaches nobody; the new one's reaches it.
    taken[0].answer("meant for the first document");
    QTest::qWait(200);
    QCOMPARE(answers.size(), 0);
    js(QStringLiteral("ask(); true"));
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), std::size_t(2), Timeout);
    taken[1].answer("new");
    QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("state.answers.join()")).toString(), QStringLiteral("new"), Timeout);
    // Two answers were given and one was sent. Looking at the page alone would not show a stray
    // text sent before its client was listening.
    QCOMPARE(answers.size(), 1);
}

void TestDocumentOrigin::renamedDocumentStaysWhatItCommittedAs()
{
    // A refused document has to load for this: restricted navigation turns it back.
    view->setNavigationRestricted(false);
    // The host lets local pages reach remote URLs, which lets a file: page
    // rename itself to any URL at all.
    view->page()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    view->allowFileDirectory(files.filePath(QStringLiteral("app")));
    QSignalSpy refused(view.get(), &WebEngineView::bridgeRefused);
    open(QUrl::fromLocalFile(files.filePath(QStringLiteral("outside/page.html"))), "window.state && state.version !== undefined");
    QCOMPARE(js(QStringLiteral("state.version")).toInt(), 0);
    QTRY_COMPARE(refused.size(), 1);

    // Renamed into the allowed directory, then a navigation that never commits.
    const QString inside = QUrl::fromLocalFile(files.filePath(QStringLiteral("app/page.html"))).toString();
    const bool renamed = js(QStringLiteral("try { history.pushState({}, '', '%1'); true } catch (e) { false }").arg(inside)).toBool();
    if (!renamed)
        QSKIP("this Chromium lets no file: page rename itself to another path");
    QTRY_COMPARE(view->url().toString(), inside);
    js(QStringLiteral("location.href = '%1'; true").arg(at(home, "/hang").toString()));
    QTest::qWait(300);
    js(QStringLiteral("send(JSON.stringify({module: 'slow', event: 'work'})); true"));
    QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("state.replies.length")).toInt(), 1, Timeout);
    QCOMPARE(js(QStringLiteral("state.replies[0]")).toString(), QStringLiteral("{\"code\":\"origin-not-allowed\",\"error\":\"origin not allowed\"}"));
    QCOMPARE(taken.size(), std::size_t(0));
    QCOMPARE(connected, 0);
}

void TestDocumentOrigin::documentRenamedBeforeItsClientStaysRefused()
{
    // A refused document has to load for this: restricted navigation turns it back.
    view->setNavigationRestricted(false);
    view->page()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    view->allowFileDirectory(files.filePath(QStringLiteral("app")));
    open(QUrl::fromLocalFile(files.filePath(QStringLiteral("outside/early.html"))),
         "window.state && state.version !== undefined");
    if (!js(QStringLiteral("location.pathname.endsWith('/app/page.html')")).toBool())
        QSKIP("this Chromium lets no file: page rename itself to another path");
    QCOMPARE(js(QStringLiteral("state.version")).toInt(), 0);
    js(QStringLiteral("send(JSON.stringify({module: 'slow', event: 'work'})); true"));
    QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("state.replies.length")).toInt(), 1, Timeout);
    QCOMPARE(js(QStringLiteral("state.replies[0]")).toString(), QStringLiteral("{\"code\":\"origin-not-allowed\",\"error\":\"origin not allowed\"}"));
    QCOMPARE(taken.size(), std::size_t(0));
    QCOMPARE(connected, 0);
}

void TestDocumentOrigin::refusedPageIsTold()
{
    // A refused document has to load for this: restricted navigation turns it back.
    view->setNavigationRestricted(false);
    QSignalSpy refused(view.get(), &WebEngineView::bridgeRefused);
    open(at(other, "/page"));
    QCOMPARE(js(QStringLiteral("state.ready")).toString(), QStringLiteral("origin not allowed"));
    js(QStringLiteral("ask(); true"));
    QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("state.rejected.join()")).toString(), QStringLiteral("origin not allowed"), Timeout);
    QTRY_COMPARE(refused.size(), 1);
    QTest::qWait(200);
    QCOMPARE(connected, 0);
    QCOMPARE(taken.size(), std::size_t(0));
}

void TestDocumentOrigin::foreignDocumentGetsNothing_data()
{
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<bool>("crossSite");
    QTest::newRow("restricted, same site") << true << false;
    QTest::newRow("restricted, cross-site") << true << true;
    QTest::newRow("unrestricted, same site") << false << false;
    QTest::newRow("unrestricted, cross-site") << false << true;
}

void TestDocumentOrigin::foreignDocumentGetsNothing()
{
    QFETCH(bool, restricted);
    QFETCH(bool, crossSite);
    view->setNavigationRestricted(restricted);
    open(at(home, "/page"));
    QTRY_COMPARE_WITH_TIMEOUT(connected, 1, Timeout);
    js(QStringLiteral("ask(); true"));
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), std::size_t(1), Timeout);

    // A push every millisecond around the navigation, and the application's
    // deferred answer once the foreign page is in.
    QTimer pushes;
    connect(&pushes, &QTimer::timeout, slow, [this] { slow->send("tick", "for the application"); });
    pushes.start(1);
    const QUrl foreign = crossSite ? other.localhostUrl(QStringLiteral("/restless")) : at(other, "/restless");
    js(QStringLiteral("location.href = '%1'; true").arg(foreign.toString()));
    if (!restricted)
        QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("document.title")).toString(), QStringLiteral("listener"), Timeout);
    QTest::qWait(500);
    if (!taken.empty())
        taken[0].answer("for the application");
    QTest::qWait(300);
    pushes.stop();

    // No module heard the foreign page, and it heard nothing but refusals.
    QCOMPARE(taken.size(), std::size_t(1));
    if (!restricted) {
        const QStringList got = js(QStringLiteral("got")).toStringList();
        QVERIFY(!got.isEmpty());
        for (const QString &text : got) {
            // The answer to its own announcement, which tells nothing.
            if (text == QLatin1String(R"({"data":false,"id":"constructor","type":10})"))
                continue;
            QVERIFY2(!text.contains(QLatin1String("for the application")), qPrintable(text));
            QVERIFY2(text.contains(QLatin1String("origin not allowed")), qPrintable(text));
        }
    }
}

void TestDocumentOrigin::answerDroppedForADocumentThatNeverCalls()
{
    view->allowOrigin(at(other, "/"));
    open(at(home, "/page"));
    QTRY_COMPARE_WITH_TIMEOUT(connected, 1, Timeout);
    js(QStringLiteral("ask(); true"));
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), std::size_t(1), Timeout);

    // An allowed page that only listens: it never calls, yet it is another document.
    js(QStringLiteral("location.href = '%1'; true").arg(at(other, "/listener").toString()));
    QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("document.title")).toString(), QStringLiteral("listener"), Timeout);
    QVERIFY(!taken[0].isWaiting());
    taken[0].answer("for the first document");
    QTest::qWait(500);
    QCOMPARE(js(QStringLiteral("got.filter((t) => !t.includes('\"constructor\"')).length")).toInt(), 0);
}

void TestDocumentOrigin::refusedPageThatKeepsCallingCostsABoundedAmount()
{
    // A refused document has to load for this: restricted navigation turns it back.
    view->setNavigationRestricted(false);
    open(at(other, "/raw"), "window.state && state.version !== undefined");
    QCOMPARE(js(QStringLiteral("state.version")).toInt(), 0);
    const int calls = 20 * WebEventDispatch::MaxRefusedCalls;
    js(QStringLiteral("for (let i = 0; i < %1; ++i) send('{}'); true").arg(calls));
    QTest::qWait(2000);
    // Answered a while, then cut off: what the host holds for it stops
    // growing. Its client's init (reading bridgeVersion) counted as one.
    const int replies = js(QStringLiteral("state.replies.length")).toInt();
    QVERIFY2(replies >= WebEventDispatch::MaxRefusedCalls - 1 && replies < calls / 2,
             qPrintable(QString::number(replies)));
    QCOMPARE(js(QStringLiteral("state.replies.every((r) => r === '{\"code\":\"origin-not-allowed\",\"error\":\"origin not allowed\"}')")).toBool(), true);

    // The next document gets the channel back.
    open(at(home, "/page"));
    QCOMPARE(js(QStringLiteral("state.ready")).toString(), QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(connected, 1, Timeout);
}

void TestDocumentOrigin::pageGivesUpOnARequest_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ask");
    QTest::addColumn<QString>("rejected");
    QTest::newRow("kavri.js, aborted")
        << "/page" << "const c = new AbortController(); ask({ signal: c.signal }); setTimeout(() => c.abort(), 100)"
        << "request cancelled";
    QTest::newRow("kavri.js, timed out") << "/page" << "ask({ timeout: 100 })" << "no answer within 100 ms";
    // The abort runs in the same script as the request, before the page returns to its event loop.
    // The request must still reach the module, since the test waits for it in taken.
    QTest::newRow("kavri.js, aborted at once")
        << "/page" << "const c = new AbortController(); ask({ signal: c.signal }); c.abort()" << "request cancelled";
    // The id to cancel is the number from the {"deferred":1} reply, 1 for the first request of a
    // fresh document. Qt's client has no promise to reject, so the empty last column selects the
    // check on the replies.
    QTest::newRow("Qt's client") << "/raw"
                                 << "send(JSON.stringify({module: 'slow', event: 'work'}));"
                                    "setTimeout(() => send(JSON.stringify({cancel: 1})), 100)"
                                 << "";
}

void TestDocumentOrigin::pageGivesUpOnARequest()
{
    QFETCH(QString, path);
    QFETCH(QString, ask);
    QFETCH(QString, rejected);
    // Version 2 is what an accepted document reads, where a refused one reads 0, so this also
    // makes sure the raw page was let in.
    open(home.url(path), path == QLatin1String("/raw") ? "window.state && state.version === 2" : "window.state && state.ready !== null");
    // The braces keep the row's const inside its own block, and the closing true gives the script
    // a plain result.
    js(QStringLiteral("{ %1 } true").arg(ask));
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), std::size_t(1), Timeout);
    QObject job;
    bool stopped = false;
    taken[0].whenNotWaiting(&job, [&stopped] { stopped = true; });
    if (rejected.isEmpty()) {
        // The first text answers the request and the second answers the cancel message, both as
        // return values of send().
        QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("state.replies.join(' ')")).toString(),
                                  QStringLiteral("{\"deferred\":1} {\"data\":true}"), Timeout);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(js(QStringLiteral("state.rejected.join()")).toString(), rejected, Timeout);
    }
    // The host is told, and its answer then goes nowhere.
    QTRY_VERIFY_WITH_TIMEOUT(stopped, Timeout);
    QVERIFY(!taken[0].isWaiting());
    auto *dispatch = view->findChild<WebEventDispatch *>();
    // Watched only from here, after the request has been given up, so any text counted is the late
    // answer.
    QSignalSpy answers(dispatch, &WebEventDispatch::replyToWeb);
    taken[0].answer("late");
    QTest::qWait(100);
    QCOMPARE(answers.size(), 0);
}

KAVRI_TEST_MAIN(TestDocumentOrigin)
#include "tst_documentorigin.moc"
