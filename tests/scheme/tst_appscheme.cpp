// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The application's front end through kavri://app/ in real views: the
// resources under :/app (appscheme.qrc), a directory root, the history
// fallback, the policy, and pages of another origin that ask for its files.
#include <kavri/appscheme.h>
#include <kavri/webengineview.h>

#include "echomodule.h"
#include "kavritest.h"
#include "pagescript.h"
#include "../security/pageserver.h"
#include "../security/pagewait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QWebEngineDownloadRequest>
#else
#include <QWebEngineDownloadItem>
#endif

#include <map>
#include <memory>

namespace {

// Loads pages in real views and judges the scheme's handler by what script inside those pages can
// observe. One helper polls an expression until it yields text; another starts a request in the
// page and polls for its outcome. Tests that request files first wait for a sign that the page has
// loaded, so the request comes from the intended document. Two tests install a handler of their
// own on a separate profile before they create the view.
constexpr int Timeout = 20000;

// What script evaluates to once it is no longer empty or null.
QString waitFor(QWebEnginePage *page, const QString &script)
{
    QString value;
    // The script lands inside parentheses, so it must be an expression, not statements. Values
    // such as 0 and false become the texts "0" and "false" and end the wait; an empty string looks
    // the same as no value yet and keeps it going.
    const QString probe = QStringLiteral("(function(){ const v = (%1); return v === undefined || v === null ? '' : String(v); })()")
                              .arg(script);
    // The deadline is checked only between probes, so a probe begun just before it can still run
    // past it. On expiry the caller gets an empty string, which then fails its comparison.
    QDeadlineTimer deadline(Timeout);
    while (value.isEmpty() && !deadline.hasExpired()) {
        value = KavriTest::runScript(page, probe, Timeout).toString();
        if (value.isEmpty())
            QTest::qWait(20);
    }
    return value;
}

// Requests path from the page's document; "status type" or "failed", the
// type without its parameters, which Qt 5 does not pass on. XMLHttpRequest,
// since neither Qt 5 nor Qt 6.4 gives fetch() custom schemes.
QString fetched(QWebEnginePage *page, const QString &path)
{
    // Clearing window.fetched keeps a second request in the same page from reading the first one's
    // result. The braces confine r to a block, so the script can run again without redeclaring a
    // constant. The path goes into a single-quoted literal and must contain no single quote. Since
    // onload fires for error statuses too, "failed" means that the request got no response at all.
    KavriTest::runScript(page, QStringLiteral("window.fetched = undefined; { const r = new XMLHttpRequest();"
                                              "r.onload = () => { window.fetched = r.status + ' '"
                                              "    + String(r.getResponseHeader('content-type')).split(';')[0]; };"
                                              "r.onerror = () => { window.fetched = 'failed'; };"
                                              "r.open('GET', '%1'); r.send(); }")
                                   .arg(path),
                         Timeout);
    return waitFor(page, QStringLiteral("window.fetched"));
}

bool writeFile(const QString &name, const QByteArray &content)
{
    QFile file(name);
    // A short write counts as failure. The destructor closes the file, so the content is flushed
    // before the caller goes on.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestAppScheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void servesTheApplication_data();
    void servesTheApplication();
    void contentTypes_data();
    void contentTypes();
    void missingFilesFail_data();
    void missingFilesFail();
    void historyFallbackOff();
    void directoryRootStaysConfined();
    void foreignPagesGetNothing();
    void fetchOfTheApplicationsFiles();
    void policyHoldsWhateverTheMarkup_data();
    void policyHoldsWhateverTheMarkup();
    void cleanupTestCase();

private:
    // One profile and view per policy for the markup rows, each row's files
    // in a folder of its own under one root: a load per row, no new engine.
    WebEngineView *markupView(const QByteArray &policy);

    QTemporaryDir markupRoot;
    int markupRow = 0;
    std::map<QByteArray, std::unique_ptr<QWebEngineProfile>> markupProfiles;
    std::map<QByteArray, std::unique_ptr<WebEngineView>> markupViews;
};

void TestAppScheme::initTestCase()
{
    QVERIFY(Kavri::AppScheme::isRegistered());
    // The path is given without its leading slash here and with one elsewhere; the result has
    // exactly one after the host.
    QCOMPARE(Kavri::AppScheme::url(QStringLiteral("settings")), QUrl(QStringLiteral("kavri://app/settings")));
}

void TestAppScheme::servesTheApplication_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("root") << QStringLiteral("/");
    QTest::newRow("index.html") << QStringLiteral("/index.html");
    // This row depends on the history fallback: the same path fails in historyFallbackOff.
    QTest::newRow("route") << QStringLiteral("/settings");
    QTest::newRow("deep route") << QStringLiteral("/settings/advanced");
}

void TestAppScheme::servesTheApplication()
{
    QFETCH(QString, path);
    WebEngineView view(Kavri::AppScheme::url(path));
    view.addEventModule(new KavriTest::EchoModule);
    // No test installs a handler on this profile itself, so it must come from the view.
    QVERIFY(Kavri::AppScheme::isInstalled(view.page()->profile()));

    // The module script ran (served as JavaScript), with its import, and the
    // bridge answered the application's own origin.
    QCOMPARE(waitFor(view.page(), QStringLiteral("window.reply")), QStringLiteral("{\"route\":\"%1\"}").arg(path));
    QCOMPARE(waitFor(view.page(), QStringLiteral("document.getElementById('route').textContent")), path);
    QCOMPARE(waitFor(view.page(), QStringLiteral("window.styled")), QStringLiteral("rgb(1, 2, 3)"));
    // The policy came first and held: the inline script never ran.
    QCOMPARE(waitFor(view.page(), QStringLiteral("document.head.firstElementChild.httpEquiv")),
             QStringLiteral("Content-Security-Policy"));
    // String() turns the missing variable into the text "undefined", so waitFor returns at once
    // instead of polling until its deadline. The earlier wait for window.reply makes sure the
    // page's module script has run by now.
    QCOMPARE(waitFor(view.page(), QStringLiteral("String(window.inlineRan)")), QStringLiteral("undefined"));
    QCOMPARE(waitFor(view.page(), QStringLiteral("document.characterSet")), QStringLiteral("UTF-8"));
}

void TestAppScheme::contentTypes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // Plain literals are stored as QString here, which matches the column type that QFETCH asks
    // for.
    QTest::newRow("module") << "/assets/main.mjs" << "200 text/javascript";
    QTest::newRow("script") << "/assets/route.js" << "200 text/javascript";
    QTest::newRow("style") << "/assets/style.css" << "200 text/css";
    QTest::newRow("json") << "/data.json" << "200 application/json";
    QTest::newRow("wasm") << "/assets/empty.wasm" << "200 application/wasm";
    QTest::newRow("image") << "/assets/pixel.png" << "200 image/png";
    QTest::newRow("query and fragment are no part of the file")
        << "/assets/pixel.png?v=2#x" << "200 image/png";
    QTest::newRow("html") << "/index.html" << "200 text/html";
}

void TestAppScheme::contentTypes()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    WebEngineView view(Kavri::AppScheme::url(QStringLiteral("/")));
    view.addEventModule(new KavriTest::EchoModule);
    // Without this wait the request could start in the view's initial document, whose origin is
    // not the application's.
    QVERIFY(!waitFor(view.page(), QStringLiteral("window.reply")).isEmpty());
    QCOMPARE(fetched(view.page(), path), expected);
}

void TestAppScheme::missingFilesFail_data()
{
    QTest::addColumn<QString>("path");
    // The fallback is on in these rows, yet none may be answered with the index page the way
    // /settings is.
    QTest::newRow("missing script") << QStringLiteral("/assets/missing.js");
    QTest::newRow("missing image") << QStringLiteral("/missing.png");
    // The escapes decode to "../..", but the encoded slash keeps them in one path segment, so the
    // browser does not resolve the dots before the handler sees them.
    QTest::newRow("encoded dot-dot") << QStringLiteral("/assets/%2e%2e%2f%2e%2e/secret");
    // Decoded, this names /assets/main.mjs, which exists, so the failure shows that an encoded
    // slash does not count as a separator.
    QTest::newRow("encoded slash") << QStringLiteral("/assets%2fmain.mjs");
    QTest::newRow("encoded backslash") << QStringLiteral("/assets%5cmain.mjs");
}

void TestAppScheme::missingFilesFail()
{
    QFETCH(QString, path);
    WebEngineView view(Kavri::AppScheme::url(QStringLiteral("/")));
    view.addEventModule(new KavriTest::EchoModule);
    QVERIFY(!waitFor(view.page(), QStringLiteral("window.reply")).isEmpty());
    QCOMPARE(fetched(view.page(), path), QStringLiteral("failed"));
}

void TestAppScheme::historyFallbackOff()
{
    // A separate profile keeps the changed setting away from the views of the other tests. Locals
    // are destroyed in reverse order, so the profile, declared first, outlives the handler and the
    // view.
    QWebEngineProfile profile;
    Kavri::AppScheme scheme;
    scheme.setHistoryFallback(false);
    scheme.install(&profile);
    auto *page = new QWebEnginePage(&profile);
    WebEngineView view(page, Kavri::AppScheme::url(QStringLiteral("/")));
    view.addEventModule(new KavriTest::EchoModule);
    QVERIFY(!waitFor(view.page(), QStringLiteral("window.reply")).isEmpty());
    QCOMPARE(fetched(view.page(), QStringLiteral("/settings")), QStringLiteral("failed"));
    // The root still loads, so the failure above concerns the route and not the handler as a
    // whole.
    QCOMPARE(fetched(view.page(), QStringLiteral("/")), QStringLiteral("200 text/html"));
}

void TestAppScheme::directoryRootStaysConfined()
{
    QTemporaryDir root;
    QTemporaryDir outside;
    QVERIFY(root.isValid() && outside.isValid());
    QVERIFY(writeFile(root.filePath(QStringLiteral("index.html")),
                      "<!doctype html><meta charset=utf-8><title>dir</title><p>from the directory"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("notes.txt")), "inside"));
    QVERIFY(writeFile(outside.filePath(QStringLiteral("secret.txt")), "outside"));
    // The first argument is the target and the second the new link, so leak.txt lies inside the
    // root but leads out of it.
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("secret.txt")), root.filePath(QStringLiteral("leak.txt"))));
    QVERIFY(QFile::link(outside.path(), root.filePath(QStringLiteral("escape"))));

    QWebEngineProfile profile;
    Kavri::AppScheme scheme;
    scheme.setRoot(root.path());
    scheme.install(&profile);
    auto *page = new QWebEnginePage(&profile);
    // The view keeps the handler the host installed on its profile.
    WebEngineView view(page, Kavri::AppScheme::url(QStringLiteral("/")));
    QCOMPARE(waitFor(view.page(), QStringLiteral("document.title")), QStringLiteral("dir"));
    // An ordinary text file is served, so the refusal of leak.txt below cannot be due to its type.
    QCOMPARE(fetched(view.page(), QStringLiteral("/notes.txt")), QStringLiteral("200 text/plain"));
    QCOMPARE(fetched(view.page(), QStringLiteral("/leak.txt")), QStringLiteral("failed"));
    // Here the file itself is no link, only the directory above it is; a check of the last path
    // component alone would let it through.
    QCOMPARE(fetched(view.page(), QStringLiteral("/escape/secret.txt")), QStringLiteral("failed"));
}

void TestAppScheme::foreignPagesGetNothing()
{
    KavriTest::PageServer server;
    QVERIFY(server.isListening());
    // A page of another origin that includes and fetches the application's files.
    server.page(QStringLiteral("/"),
                "<!doctype html><title>foreign</title>"
                "<img src=\"kavri://app/assets/pixel.png\" onload=\"window.img='loaded'\" onerror=\"window.img='refused'\">"
                "<script>window.onerror = null;</script>"
                "<script src=\"kavri://app/assets/route.js\" onload=\"window.script='loaded'\" "
                "onerror=\"window.script='refused'\"></script>");
    WebEngineView foreign(server.url(QStringLiteral("/")));
    QCOMPARE(waitFor(foreign.page(), QStringLiteral("window.img")), QStringLiteral("refused"));
    QCOMPARE(waitFor(foreign.page(), QStringLiteral("window.script")), QStringLiteral("refused"));
    QCOMPARE(fetched(foreign.page(), QStringLiteral("kavri://app/data.json")), QStringLiteral("failed"));

    // Documents of an opaque origin: data: and a sandboxed frame.
    WebEngineView opaque(QUrl(QStringLiteral(
        "data:text/html,<title>opaque</title><img src='kavri://app/assets/pixel.png' "
        "onload='window.img=\"loaded\"' onerror='window.img=\"refused\"'>")));
    // The bridge refuses a data: document: let it load all the same.
    opaque.setNavigationRestricted(false);
    QCOMPARE(waitFor(opaque.page(), QStringLiteral("window.img")), QStringLiteral("refused"));
    server.page(QStringLiteral("/sandboxed"),
                "<!doctype html><title>sandboxed</title>"
                "<script>onmessage = e => { window.img = e.data; };</script>"
                "<iframe sandbox=\"allow-scripts\" srcdoc=\"<img src='kavri://app/assets/pixel.png' "
                "onload='parent.postMessage(&quot;loaded&quot;, &quot;*&quot;)' "
                "onerror='parent.postMessage(&quot;refused&quot;, &quot;*&quot;)'>\"></iframe>");
    WebEngineView sandboxed(server.url(QStringLiteral("/sandboxed")));
    QCOMPARE(waitFor(sandboxed.page(), QStringLiteral("window.img")), QStringLiteral("refused"));

    // The same image in the application's own page loads.
    WebEngineView own(Kavri::AppScheme::url(QStringLiteral("/")));
    own.addEventModule(new KavriTest::EchoModule);
    QVERIFY(!waitFor(own.page(), QStringLiteral("window.reply")).isEmpty());
    KavriTest::runScript(own.page(), QStringLiteral("const i = new Image(); i.onload = () => { window.img = 'loaded'; };"
                                                    "i.onerror = () => { window.img = 'refused'; };"
                                                    "i.src = '/assets/pixel.png';"),
                         Timeout);
    QCOMPARE(waitFor(own.page(), QStringLiteral("window.img")), QStringLiteral("loaded"));
}

// The browser's fetch() cannot load kavri://app/ on either Qt; kavri.fetch()
// loads the same files as XMLHttpRequest does, and hands other URLs to it.
void TestAppScheme::fetchOfTheApplicationsFiles()
{
    WebEngineView view(Kavri::AppScheme::url(QStringLiteral("/")));
    view.addEventModule(new KavriTest::EchoModule);
    QVERIFY(!waitFor(view.page(), QStringLiteral("window.reply")).isEmpty());
    KavriTest::runScript(view.page(), QStringLiteral(R"(
        window.outcome = undefined;
        const said = e => e.name + ': ' + e.message;
        const stop = new AbortController();
        stop.abort();
        Promise.all([
            fetch('/data.json').then(() => 'fetched', said),
            kavri.fetch('/data.json').then(r => r.text().then(text =>
                r.status + ' ' + r.headers.get('content-type') + ' ' + text.trim())),
            kavri.fetch(new Request('/data.json'), {method: 'HEAD'}).then(r => r.status + ' ' + r.body),
            kavri.fetch('/assets/missing.js').then(r => 'answered ' + r.status, said),
            kavri.fetch('/data.json', {signal: stop.signal}).then(() => 'not aborted', said),
            // Any other URL, as a dev server's, is the browser's fetch() (stubbed here).
            (() => {
                const browsers = window.fetch;
                window.fetch = input => Promise.resolve(new Response('browser fetched ' + input));
                try {
                    return kavri.fetch('http://localhost:5173/data.json').then(r => r.text());
                } finally {
                    window.fetch = browsers;
                }
            })(),
        ].map(p => p.catch(e => 'unexpected ' + said(e)))).then(all => { window.outcome = JSON.stringify(all); }, e => { window.outcome = 'threw ' + e; });
        true)"), Timeout);
    const QString said = waitFor(view.page(), QStringLiteral("window.outcome"));
    const QJsonArray outcome = QJsonDocument::fromJson(said.toUtf8()).array();
    QVERIFY2(outcome.size() == 6, qPrintable(said));
    QCOMPARE(outcome.at(0).toString(), QStringLiteral("TypeError: Failed to fetch"));
    QVERIFY2(outcome.at(1).toString().startsWith(QStringLiteral("200 application/json {")), qPrintable(outcome.at(1).toString()));
    QCOMPARE(outcome.at(2).toString(), QStringLiteral("200 null"));
    QCOMPARE(outcome.at(3).toString(), QStringLiteral("TypeError: Failed to fetch"));
    QCOMPARE(outcome.at(4).toString(), QStringLiteral("AbortError: The operation was aborted."));
    QCOMPARE(outcome.at(5).toString(), QStringLiteral("browser fetched http://localhost:5173/data.json"));
}

namespace {

// An inline script and an inline handler that say they ran.
const QByteArray Inline = "<script>window.inlineRan = 'script';</script>"
                          "<img src=\"/none.png\" onerror=\"window.inlineRan = 'handler'\">";
const QByteArray Xhtml = "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>x</title>"
                         "<script>window.inlineRan = 'script';</script></head><body/></html>";
const QByteArray Svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>window.inlineRan = 'script';</script></svg>";

QByteArray utf16(const QByteArray &text, bool bigEndian)
{
    QByteArray encoded = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const char c : text) {
        if (bigEndian)
            encoded.append('\0').append(c);
        else
            encoded.append(c).append('\0');
    }
    return encoded;
}

} // namespace

// Every file kavri://app/ serves in the main frame either carries the
// scheme's policy, whatever its markup, or does not load as a document.
// Each row's file tries an inline script and an inline handler; the
// controls show that the probe sees them run when nothing stops them.
void TestAppScheme::policyHoldsWhateverTheMarkup_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    // Loaded in the main frame; empty: the file's own path.
    QTest::addColumn<QString>("path");
    // The scheme's policy: empty for its default, "off" for none.
    QTest::addColumn<QByteArray>("policy");
    // "policy": loads with the policy in force; "refused": loads as no
    // document; "ran": the control, the inline script ran.
    QTest::addColumn<QString>("outcome");

    const QString policy = QStringLiteral("policy");
    const QString refused = QStringLiteral("refused");
    const auto html = [&](const char *name, const QByteArray &markup) {
        QTest::newRow(name) << QStringLiteral("page.html") << markup << QString() << QByteArray() << policy;
    };
    html("well formed", "<!DOCTYPE html><html><head><title>x</title>" + Inline + "</head></html>");
    html("stray quote in the html tag", "<html lang=en\"><body>" + Inline);
    html("stray quote as an attribute name", "<html \" lang=en><head>" + Inline);
    html("unquoted value with a quote inside", "<html a=b'c>" + Inline);
    html("stray quote in the doctype", "<!DOCTYPE html \"><html>" + Inline);
    html("doctype with an unclosed identifier", "<!DOCTYPE html PUBLIC \"-//W3C>" + Inline);
    html("quoted '>' in the html tag", "<html data-x=\"a>b\"><head>" + Inline);
    html("short comment", "<!-->" + Inline + "-->");
    html("xml declaration first", "<?xml version=\"1.0\"?><html>" + Inline);
    html("script before html", Inline + "<html><head>");
    html("tags across lines", "<!DOCTYPE html>\n<html\n\tlang=en\n><head\n>" + Inline);
    html("self-closed html and head", "<HTML/><HEAD/>" + Inline);
    html("a second head", "<head></head><head>" + Inline);
    html("NUL in the html tag", QByteArray("<html\0><head>", 13) + Inline);
    html("comments between the tags", "<html><!-- a --><head><!-- b -->" + Inline);
    html("byte-order mark", "\xEF\xBB\xBF<!DOCTYPE html>" + Inline);
    // A byte-order mark decides the encoding over the type's charset.
    html("UTF-16, little-endian", utf16("<!DOCTYPE html><html><head>" + Inline, false));
    html("UTF-16, big-endian", utf16("<!DOCTYPE html><html><head>" + Inline, true));
    // The policy's text in bytes of one parity and the other: neither may
    // leave the rest of the document readable without it.
    for (const QByteArray &text : {QByteArray("script-src 'self'"), QByteArray("script-src 'self' ")}) {
        QTest::addRow("UTF-16, a policy of %d bytes", int(text.size()))
            << "page.html" << utf16("<html><head>" + Inline, false) << QString() << text << policy;
    }
    QTest::newRow("upper-case extension") << "PAGE.HTM" << "<html>" + Inline << QString() << QByteArray() << policy;
    QTest::newRow("a route served index.html")
        << "index.html" << "<html \"><head>" + Inline << QStringLiteral("/settings") << QByteArray() << policy;
    // What a browser shows as a document with scripts, when it is not HTML.
    const QByteArray none;
    QTest::newRow("XHTML served as XML") << "page.xml" << Xhtml << QString() << none << refused;
    QTest::newRow("XHTML file") << "page.xhtml" << Xhtml << QString() << none << refused;
    QTest::newRow("SVG with a script") << "logo.svg" << Svg << QString() << none << refused;
    // The scheme serves the file the path names, whatever the URL's last segment shows.
    QTest::newRow("SVG behind a trailing slash") << "logo.svg" << Svg << QStringLiteral("/logo.svg/") << none
                                               << refused;
    QTest::newRow("SVG behind a dot segment") << "logo.svg" << Svg << QStringLiteral("/logo.svg/%2E") << none
                                            << refused;
    QTest::newRow("SVG with an encoded dot") << "logo.svg" << Svg << QStringLiteral("/logo%2Esvg") << none
                                           << refused;
    QTest::newRow("control: policy switched off")
        << "page.html" << "<html lang=en\"><body>" + Inline << QString() << QByteArray("off") << "ran";
    QTest::newRow("control: UTF-16, policy switched off")
        << "page.html" << utf16("<html><head>" + Inline, false) << QString() << QByteArray("off") << "ran";
}

void TestAppScheme::cleanupTestCase()
{
    // The views' pages before their profiles.
    markupViews.clear();
    markupProfiles.clear();
}

WebEngineView *TestAppScheme::markupView(const QByteArray &policy)
{
    auto &view = markupViews[policy];
    if (view)
        return view.get();
    auto &profile = markupProfiles[policy];
    profile = std::make_unique<QWebEngineProfile>();
    Kavri::AppScheme scheme;
    scheme.setRoot(markupRoot.path());
    if (policy == "off")
        scheme.setContentSecurityPolicy(QByteArray());
    else if (!policy.isEmpty())
        scheme.setContentSecurityPolicy(policy);
    scheme.install(profile.get());
    // Downloads end here: a file that does not load as a document is not saved either.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    connect(profile.get(), &QWebEngineProfile::downloadRequested, this, [](QWebEngineDownloadRequest *d) { d->cancel(); });
#else
    connect(profile.get(), &QWebEngineProfile::downloadRequested, this, [](QWebEngineDownloadItem *d) { d->cancel(); });
#endif
    // The application's own origin: every row's document is the application's.
    view = std::make_unique<WebEngineView>(new QWebEnginePage(profile.get()), Kavri::AppScheme::url(QStringLiteral("/")));
    return view.get();
}

void TestAppScheme::policyHoldsWhateverTheMarkup()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, path);
    QFETCH(QByteArray, policy);
    QFETCH(QString, outcome);

    QVERIFY(markupRoot.isValid());
    // A route falls back to the root's index.html, a file is in the row's folder.
    const QString folder = QString::number(++markupRow);
    const bool route = path == QLatin1String("/settings");
    QVERIFY(QDir(markupRoot.path()).mkpath(folder));
    QVERIFY(writeFile(route ? markupRoot.filePath(file) : markupRoot.filePath(folder + QLatin1Char('/') + file), content));
    const QString target = QLatin1Char('/') + folder + (path.isEmpty() ? QLatin1Char('/') + file : path);

    WebEngineView *const view = markupView(policy);
    QSignalSpy loaded(view->page(), &QWebEnginePage::loadFinished);
    view->load(QUrl(QStringLiteral("kavri://app") + target));
    QVERIFY(KavriTest::waitUntil([&loaded] { return !loaded.isEmpty(); }));
    // Behind the load: whatever the document ran of its own has run.
    const auto ask = [view](const char *script) {
        return KavriTest::runScript(view->page(), QString::fromLatin1(script), Timeout).toString();
    };
    QCOMPARE(ask("'answered'"), QStringLiteral("answered"));
    const QString ran = ask("String(window.inlineRan)");
    const QString policyMeta = ask("String(!!document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]'))");
    if (outcome == QLatin1String("ran")) {
        QVERIFY2(ran != QLatin1String("undefined"), qPrintable(ran));
    } else if (outcome == QLatin1String("policy")) {
        QVERIFY(loaded.first().first().toBool());
        QCOMPARE(policyMeta, QStringLiteral("true"));
        QCOMPARE(ran, QStringLiteral("undefined"));
    } else {
            QVERIFY(!loaded.first().first().toBool());
        QCOMPARE(ran, QStringLiteral("undefined"));
    }
}

// The scheme must be known before the application object exists.
int main(int argc, char **argv)
{
    // QTEST_MAIN would create the application first and leave no place for this call, hence the
    // main function written out here.
    Kavri::AppScheme::registerScheme();
    KavriTest::prepareWebEngine();
    QApplication app(argc, argv);
    TestAppScheme test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appscheme.moc"
