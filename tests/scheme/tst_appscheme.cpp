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

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>

namespace {

constexpr int Timeout = 20000;

// What script evaluates to once it is no longer empty or null.
QString waitFor(QWebEnginePage *page, const QString &script)
{
    QString value;
    const QString probe = QStringLiteral("(function(){ const v = (%1); return v === undefined || v === null ? '' : String(v); })()")
                              .arg(script);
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
};

void TestAppScheme::initTestCase()
{
    QVERIFY(Kavri::AppScheme::isRegistered());
    QCOMPARE(Kavri::AppScheme::url(QStringLiteral("settings")), QUrl(QStringLiteral("kavri://app/settings")));
}

void TestAppScheme::servesTheApplication_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("root") << QStringLiteral("/");
    QTest::newRow("index.html") << QStringLiteral("/index.html");
    QTest::newRow("route") << QStringLiteral("/settings");
    QTest::newRow("deep route") << QStringLiteral("/settings/advanced");
}

void TestAppScheme::servesTheApplication()
{
    QFETCH(QString, path);
    WebEngineView view(Kavri::AppScheme::url(path));
    view.addEventModule(new KavriTest::EchoModule);
    QVERIFY(Kavri::AppScheme::isInstalled(view.page()->profile()));

    // The module script ran (served as JavaScript), with its import, and the
    // bridge answered the application's own origin.
    QCOMPARE(waitFor(view.page(), QStringLiteral("window.reply")), QStringLiteral("{\"route\":\"%1\"}").arg(path));
    QCOMPARE(waitFor(view.page(), QStringLiteral("document.getElementById('route').textContent")), path);
    QCOMPARE(waitFor(view.page(), QStringLiteral("window.styled")), QStringLiteral("rgb(1, 2, 3)"));
    // The policy came first and held: the inline script never ran.
    QCOMPARE(waitFor(view.page(), QStringLiteral("document.head.firstElementChild.httpEquiv")),
             QStringLiteral("Content-Security-Policy"));
    QCOMPARE(waitFor(view.page(), QStringLiteral("String(window.inlineRan)")), QStringLiteral("undefined"));
    QCOMPARE(waitFor(view.page(), QStringLiteral("document.characterSet")), QStringLiteral("UTF-8"));
}

void TestAppScheme::contentTypes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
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
    QVERIFY(!waitFor(view.page(), QStringLiteral("window.reply")).isEmpty());
    QCOMPARE(fetched(view.page(), path), expected);
}

void TestAppScheme::missingFilesFail_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing script") << QStringLiteral("/assets/missing.js");
    QTest::newRow("missing image") << QStringLiteral("/missing.png");
    QTest::newRow("encoded dot-dot") << QStringLiteral("/assets/%2e%2e%2f%2e%2e/secret");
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
    QWebEngineProfile profile;
    Kavri::AppScheme scheme;
    scheme.setHistoryFallback(false);
    scheme.install(&profile);
    auto *page = new QWebEnginePage(&profile);
    WebEngineView view(page, Kavri::AppScheme::url(QStringLiteral("/")));
    view.addEventModule(new KavriTest::EchoModule);
    QVERIFY(!waitFor(view.page(), QStringLiteral("window.reply")).isEmpty());
    QCOMPARE(fetched(view.page(), QStringLiteral("/settings")), QStringLiteral("failed"));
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
    QCOMPARE(fetched(view.page(), QStringLiteral("/notes.txt")), QStringLiteral("200 text/plain"));
    QCOMPARE(fetched(view.page(), QStringLiteral("/leak.txt")), QStringLiteral("failed"));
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

// The scheme must be known before the application object exists.
int main(int argc, char **argv)
{
    Kavri::AppScheme::registerScheme();
    KavriTest::prepareWebEngine();
    QApplication app(argc, argv);
    TestAppScheme test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appscheme.moc"
