// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The app scheme's rules without a web engine: which file a path names,
// which Content-Type it gets, where the policy goes, who may ask.
#include "scheme/appaccess.h"
#include "scheme/appfiles.h"
#include "scheme/apppath.h"
#include "scheme/contenttype.h"
#include "scheme/policyinjection.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Kavri;

// Qt Test calls each _data slot first and then runs the slot of the same name once for each row.
// The class has no fields, so no row can depend on another, and fileLookup builds its folder tree
// anew every time.
class TestSchemeRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pathMapping_data();
    void pathMapping();
    void contentTypes_data();
    void contentTypes();
    void policyPlacement_data();
    void policyPlacement();
    void initiators_data();
    void initiators();
    void fileLookup_data();
    void fileLookup();
};

// The input is the path still percent-encoded, as a URL carries it. The route column is true when
// the last segment has no dot, so the path may name a view of the page and not a file.
void TestSchemeRules::pathMapping_data()
{
    // relative "!" stands for a refused path.
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("route");

    QTest::newRow("file") << "/assets/index-BaPUK61s.js" << "assets/index-BaPUK61s.js" << false;
    // The root maps to an empty relative path that is still valid, so an empty string must not be
    // read as a refusal. Refusal has its own flag.
    QTest::newRow("root") << "/" << "" << true;
    QTest::newRow("empty path") << "" << "" << true;
    QTest::newRow("route") << "/settings" << "settings" << true;
    QTest::newRow("deep route with trailing slash") << "/settings/profile/" << "settings/profile" << true;
    // Dots count in the last segment alone: "notes" has none, so this is a route, although "v1.2"
    // before it has one. The next row turns into a file through ".txt".
    QTest::newRow("dotted last segment is a file") << "/v1.2/notes" << "v1.2/notes" << true;
    QTest::newRow("file in a dotted folder") << "/v1.2/notes.txt" << "v1.2/notes.txt" << false;
    QTest::newRow("doubled slashes") << "//assets//a.css" << "assets/a.css" << false;
    QTest::newRow("single dots") << "/./assets/./a.css" << "assets/a.css" << false;
    QTest::newRow("encoded space") << "/my%20file.txt" << "my file.txt" << false;
    QTest::newRow("UTF-8") << "/%C3%A9t%C3%A9.png" << QString::fromUtf8("été.png") << false;
    // Decoding happens exactly once: "%252e" becomes "%2e" and stays a literal name. A second pass
    // would turn the segment into ".." after the check for it. The last segment "x" has no dot,
    // hence a route.
    QTest::newRow("double encoding stays a name") << "/%252e%252e/x" << "%2e%2e/x" << true;
    // Only a segment that is ".." as a whole is refused. A name that merely begins with two dots
    // passes, and its dots make it a file.
    QTest::newRow("dots in a name") << "/..hidden" << "..hidden" << false;

    // In this row and the refused ones below, the route value is a filler: pathMapping returns
    // before comparing it.
    QTest::newRow("dot-dot") << "/../etc/passwd" << "!" << false;
    QTest::newRow("dot-dot inside") << "/assets/../../x" << "!" << false;
    QTest::newRow("encoded dot-dot") << "/%2e%2e/x" << "!" << false;
    QTest::newRow("encoded dot-dot, capitals") << "/%2E%2E/x" << "!" << false;
    QTest::newRow("half encoded dot-dot") << "/.%2e/x" << "!" << false;
    QTest::newRow("encoded slash") << "/..%2f..%2fetc" << "!" << false;
    // There are no dots here, so the encoded slash itself is the reason. Decoded, it would add a
    // separator that was not there when the path was divided into segments.
    QTest::newRow("encoded slash alone") << "/assets%2Fa.js" << "!" << false;
    QTest::newRow("backslash") << "/..\\x" << "!" << false;
    QTest::newRow("encoded backslash") << "/..%5cx" << "!" << false;
    // A file API that takes C strings would stop at the NUL and open "a.js", while the extension
    // seen by the content type would be ".png".
    QTest::newRow("encoded NUL") << "/a.js%00.png" << "!" << false;
    // No platform condition surrounds this row, so a drive letter is refused on every system and
    // not just on Windows.
    QTest::newRow("drive letter") << "/C:/Windows/win.ini" << "!" << false;
    QTest::newRow("encoded drive letter") << "/C%3A/x" << "!" << false;
    // A non-empty path must begin with a slash. The empty path above is the exception and counts
    // as the root.
    QTest::newRow("relative path") << "assets/a.js" << "!" << false;
}

void TestSchemeRules::pathMapping()
{
    QFETCH(QString, encoded);
    QFETCH(QString, relative);
    QFETCH(bool, route);
    const AppPath path = mapAppPath(encoded);
    // For a refused path only the valid flag is checked. What its other fields hold is left open,
    // so callers have to look at valid first.
    if (relative == QLatin1String("!")) {
        QVERIFY(!path.valid);
        return;
    }
    QVERIFY(path.valid);
    QCOMPARE(path.relative, relative);
    QCOMPARE(path.route, route);
}

void TestSchemeRules::contentTypes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("type");
    // The column is a QByteArray, and a bare string literal streamed into a row is stored as a
    // QString, which fails the column's type check. That is why the types here are wrapped.
    const QByteArray script = "text/javascript; charset=utf-8";
    QTest::newRow("js") << "assets/index-BaPUK61s.js" << script;
    QTest::newRow("mjs") << "kavri.mjs" << script;
    QTest::newRow("capitals") << "LEGACY.JS" << script;
    QTest::newRow("html") << "index.html" << QByteArray("text/html; charset=utf-8");
    QTest::newRow("css") << "a.css" << QByteArray("text/css; charset=utf-8");
    QTest::newRow("json") << "manifest.json" << QByteArray("application/json");
    // The last extension decides: "index.js.map" is JSON, though ".js" also occurs in the name.
    QTest::newRow("source map") << "index.js.map" << QByteArray("application/json");
    QTest::newRow("wasm") << "lib.wasm" << QByteArray("application/wasm");
    QTest::newRow("woff2") << "f.woff2" << QByteArray("font/woff2");
    QTest::newRow("woff") << "f.woff" << QByteArray("font/woff");
    QTest::newRow("ttf") << "f.ttf" << QByteArray("font/ttf");
    QTest::newRow("otf") << "f.otf" << QByteArray("font/otf");
    QTest::newRow("svg") << "logo.svg" << QByteArray("image/svg+xml");
    QTest::newRow("png") << "a.png" << QByteArray("image/png");
    QTest::newRow("jpg") << "a.jpg" << QByteArray("image/jpeg");
    QTest::newRow("webp") << "a.webp" << QByteArray("image/webp");
    QTest::newRow("gif") << "a.gif" << QByteArray("image/gif");
    QTest::newRow("ico") << "favicon.ico" << QByteArray("image/x-icon");
    QTest::newRow("txt") << "robots.txt" << QByteArray("text/plain; charset=utf-8");
    QTest::newRow("unknown") << "data.bin" << QByteArray("application/octet-stream");
    QTest::newRow("no extension") << "LICENSE" << QByteArray("application/octet-stream");
    QTest::newRow("dot in the folder only") << "v1.2/LICENSE" << QByteArray("application/octet-stream");
}

void TestSchemeRules::contentTypes()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, type);
    QCOMPARE(contentTypeFor(file), type);
    // The whole header value goes in, so "text/html; charset=utf-8" must be recognised with its
    // parameter. For the other rows the answer must be false.
    QCOMPARE(isHtmlContentType(type), file.endsWith(QLatin1String(".html")));
}

// A policy in a meta element applies only inside the head and only to what follows it. So the
// place must come before the first script, yet after whatever the parser reads before the head's
// content: byte-order mark, doctype, comments, and the html and head tags.
void TestSchemeRules::policyPlacement_data()
{
    // "@" in expected marks where the meta element goes.
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("expected");
    // White space after the head tag is passed over too: the element lands directly before the
    // charset meta, not directly after "<head>".
    QTest::newRow("vite's index.html")
        << QByteArray("<!doctype html>\n<html lang=\"en\">\n  <head>\n    <meta charset=\"UTF-8\" />\n"
                      "    <script type=\"module\" crossorigin src=\"/assets/index.js\"></script>")
        << QByteArray("<!doctype html>\n<html lang=\"en\">\n  <head>\n    @<meta charset=\"UTF-8\" />\n"
                      "    <script type=\"module\" crossorigin src=\"/assets/index.js\"></script>");
    QTest::newRow("no head tag") << QByteArray("<!DOCTYPE html><meta charset=utf-8><script>x()</script>")
                                 << QByteArray("<!DOCTYPE html>@<meta charset=utf-8><script>x()</script>");
    QTest::newRow("nothing but a script") << QByteArray("<script>x()</script>") << QByteArray("@<script>x()</script>");
    QTest::newRow("head in a comment first")
        << QByteArray("<!-- <head> --><head><script>x()</script>")
        << QByteArray("<!-- <head> --><head>@<script>x()</script>");
    // Inside a quoted attribute value ">" does not end the tag. Stopping at the first one would
    // put the element into the middle of data-x.
    QTest::newRow("quoted '>' in the html tag")
        << QByteArray("<html data-x=\"a>b\"><head><script>x()</script>")
        << QByteArray("<html data-x=\"a>b\"><head>@<script>x()</script>");
    QTest::newRow("header is not head") << QByteArray("<header>bar</header>") << QByteArray("@<header>bar</header>");
    // Text makes the parser open the body, where the policy would be ignored, so the element goes
    // before the text.
    QTest::newRow("text first") << QByteArray("hello<script>x()</script>") << QByteArray("@hello<script>x()</script>");
    QTest::newRow("byte-order mark stays first")
        << QByteArray("\xEF\xBB\xBF<head><script>x()</script>") << QByteArray("\xEF\xBB\xBF<head>@<script>x()</script>");
    QTest::newRow("capitals") << QByteArray("<HTML><HEAD><SCRIPT>x()</SCRIPT>")
                              << QByteArray("<HTML><HEAD>@<SCRIPT>x()</SCRIPT>");
    QTest::newRow("empty document") << QByteArray() << QByteArray("@");
    // Broken markup: what the HTML parser does with it decides, not quotes.
    QTest::newRow("stray quote in the html tag")
        << QByteArray("<html lang=en\"><body><script>x()</script>")
        << QByteArray("<html lang=en\">@<body><script>x()</script>");
    QTest::newRow("stray quote as an attribute name")
        << QByteArray("<html \" lang=en><head><script>x()</script>")
        << QByteArray("<html \" lang=en><head>@<script>x()</script>");
    // A quote opens a quoted value only directly after the equals sign. In b'c it is an ordinary
    // character, and the tag ends at the next ">".
    QTest::newRow("unquoted value with a quote inside")
        << QByteArray("<html a=b'c><script>x()</script>") << QByteArray("<html a=b'c>@<script>x()</script>");
    QTest::newRow("stray quote in the doctype")
        << QByteArray("<!DOCTYPE html \"><html><script>x()</script>")
        << QByteArray("<!DOCTYPE html \"><html>@<script>x()</script>");
    // Unlike in a tag, ">" ends a doctype even inside a quoted identifier. Waiting for the closing
    // quote would skip the script.
    QTest::newRow("doctype with an unclosed identifier")
        << QByteArray("<!DOCTYPE html PUBLIC \"-//W3C><script>x()</script>")
        << QByteArray("<!DOCTYPE html PUBLIC \"-//W3C>@<script>x()</script>");
    QTest::newRow("quoted value of the head tag")
        << QByteArray("<head data-a='x>y'><script>x()</script>")
        << QByteArray("<head data-a='x>y'>@<script>x()</script>");
    // "<!-->" is a complete comment. A search for "-->" that starts after "<!--" would find the
    // one behind the script and put the policy there, too late for x().
    QTest::newRow("short comment") << QByteArray("<!--><script>x()</script>--> ")
                                   << QByteArray("<!-->@<script>x()</script>--> ");
    QTest::newRow("shorter comment") << QByteArray("<!---><script>x()</script>")
                                     << QByteArray("<!--->@<script>x()</script>");
    // The comment runs to the end of the input, so the script in it is never executed and the
    // element is appended.
    QTest::newRow("unclosed comment") << QByteArray("<!-- <script>x()</script>")
                                      << QByteArray("<!-- <script>x()</script>@");
    // An HTML parser treats "<?" as a comment that ends at the first ">", so the html tag after it
    // is still found.
    QTest::newRow("xml declaration first")
        << QByteArray("<?xml version=\"1.0\"?><html><script>x()</script>")
        << QByteArray("<?xml version=\"1.0\"?><html>@<script>x()</script>");
    // The script opens an implied head and runs before the later tags are read. Placing the
    // element after the written head tag would leave x() without the policy.
    QTest::newRow("script before html") << QByteArray("<script>x()</script><html><head>")
                                        << QByteArray("@<script>x()</script><html><head>");
    QTest::newRow("body first") << QByteArray("<body><script>x()</script>")
                                << QByteArray("@<body><script>x()</script>");
    QTest::newRow("uppercase doctype and comment")
        << QByteArray("<!DOCTYPE HTML><!-- c --><HTML LANG=\"en\"><SCRIPT>x()</SCRIPT>")
        << QByteArray("<!DOCTYPE HTML><!-- c --><HTML LANG=\"en\">@<SCRIPT>x()</SCRIPT>");
}

void TestSchemeRules::policyPlacement()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, expected);
    const QByteArray policy = "default-src 'self'";
    // The markup is compared byte for byte, attribute order and quoting included. The replacement
    // affects every "@", so a row's html must not contain one of its own.
    expected.replace('@', "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'\">");
    QCOMPARE(withContentSecurityPolicy(html, policy), expected);
    // An empty policy must return the document unchanged, with no empty meta element added.
    QCOMPARE(withContentSecurityPolicy(html, QByteArray()), html);
}

void TestSchemeRules::initiators_data()
{
    QTest::addColumn<QString>("initiator");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("request");
    const QString asset = QStringLiteral("kavri://app/assets/a.js");
    // A null string gives an empty QUrl, which stands for a request that no page started.
    QTest::newRow("the host or the user") << QString() << true << asset;
    QTest::newRow("the application") << "kavri://app" << true << asset;
    QTest::newRow("the application, with a path") << "kavri://app/settings" << true << asset;
    QTest::newRow("another host of the scheme") << "kavri://other" << false << asset;
    QTest::newRow("a web page") << "http://127.0.0.1:5173" << false << asset;
    QTest::newRow("a host named app") << "https://app" << false << asset;
    // As a QUrl, "null" is a relative path without scheme or host, so it must not be mistaken for
    // the empty initiator that is allowed.
    QTest::newRow("opaque") << "null" << false << asset;
    QTest::newRow("data:") << "data:text/html,x" << false << asset;
    QTest::newRow("file:") << "file:///" << false << asset;
    QTest::newRow("qrc:") << "qrc:" << false << asset;
    // A request without a host names no application: no origin speaks for it.
    QTest::newRow("no host on either side") << "kavri:" << false << "kavri:/assets/a.js";
    // The port is part of the comparison: the initiator allowed above is refused once the request
    // names port 1.
    QTest::newRow("the app scheme's port spelled out") << "kavri://app" << false << "kavri://app:1/assets/a.js";
}

void TestSchemeRules::initiators()
{
    QFETCH(QString, initiator);
    QFETCH(bool, allowed);
    QFETCH(QString, request);
    // Both parameters are QUrls, so swapping them would still compile. The initiator comes first.
    QCOMPARE(appRequestAllowed(QUrl(initiator), QUrl(request)), allowed);
}

void TestSchemeRules::fileLookup_data()
{
    // served "" stands for nothing; "-" in it for the history fallback off.
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<QString>("served");
    QTest::newRow("file") << "/assets/a.js" << true << "assets/a.js";
    QTest::newRow("root") << "/" << true << "index.html";
    QTest::newRow("folder with an index") << "/docs/" << true << "docs/index.html";
    QTest::newRow("folder without the slash") << "/docs" << true << "docs/index.html";
    QTest::newRow("route") << "/settings" << true << "index.html";
    QTest::newRow("route, fallback off") << "/settings" << false << "";
    // The folder exists but has no index.html, so the path is handled like any other route and
    // gets the root's page.
    QTest::newRow("folder without an index") << "/assets/" << true << "index.html";
    QTest::newRow("dotted folder") << "/v1.2/" << true << "v1.2/index.html";
    // A folder's URL never serves a file: the view lets such URLs load as documents.
    QTest::newRow("file behind a slash") << "/assets/a.js/" << true << "";
    QTest::newRow("file behind a dot segment") << "/assets/a.js/%2E" << true << "";
    // A missing name with an extension yields nothing even with the fallback on. Otherwise a
    // script request would be answered with the HTML of index.html.
    QTest::newRow("missing file") << "/assets/missing.js" << true << "";
    // The tree does contain outside/secret.txt, so an empty result here comes from the refusal and
    // not from a missing file.
    QTest::newRow("refused path") << "/../outside/secret.txt" << true << "";
#if !defined(Q_OS_WIN)
    // Windows makes shortcut files of QFile::link, no symbolic links.
    QTest::newRow("link inside the root") << "/alias.js" << true << "assets/a.js";
    QTest::newRow("link to a file outside") << "/leak.txt" << true << "";
    QTest::newRow("link to a folder outside") << "/escape/secret.txt" << true << "";
    // The linked folder holds nothing called "route", so the fallback answers with the root's own
    // page and nothing from outside is served.
    QTest::newRow("route under a link outside") << "/escape/route" << true << "index.html";
#endif
}

void TestSchemeRules::fileLookup()
{
    QFETCH(QString, request);
    QFETCH(bool, fallback);
    QFETCH(QString, served);

    // base/root is served; base/outside is beside it.
    QTemporaryDir base;
    QVERIFY(base.isValid());
    QDir dir(base.path());
    QVERIFY(dir.mkpath(QStringLiteral("root/assets")) && dir.mkpath(QStringLiteral("root/docs"))
            && dir.mkpath(QStringLiteral("root/v1.2")) && dir.mkpath(QStringLiteral("outside")));
    // The files stay empty because only the path found is compared. Each QFile closes when its
    // loop pass ends.
    for (const char *name : {"root/index.html", "root/assets/a.js", "root/docs/index.html", "root/v1.2/index.html",
                             "outside/secret.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
#if !defined(Q_OS_WIN)
    // The first argument is the existing target, the second the link to create. The expected
    // result for alias.js is the target's path, so the lookup returns resolved paths.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("root/assets/a.js")), dir.filePath(QStringLiteral("root/alias.js"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside/secret.txt")), dir.filePath(QStringLiteral("root/leak.txt"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside")), dir.filePath(QStringLiteral("root/escape"))));
#endif

    const QString root = dir.filePath(QStringLiteral("root"));
    const QString found = findAppFile(root, mapAppPath(request), fallback);
    // The temporary folder may itself lie behind a symbolic link, so the expected path starts from
    // the canonical root. With a plain root, the comparison would fail on such systems. For "" a
    // null string is expected, which also equals an empty one.
    const QString expected = served.isEmpty() ? QString() : QDir(root).canonicalPath() + QLatin1Char('/') + served;
    QCOMPARE(found, expected);
}

// These rules need no windows, so the test runs with a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestSchemeRules)
#include "tst_schemerules.moc"
