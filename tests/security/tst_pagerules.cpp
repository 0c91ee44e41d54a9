// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The decisions behind the view's safe defaults, over plain values: where a
// navigation goes, what a new window gets, which requests fetch the
// application's files, whose dialogs and permission requests count.
#include "security/documentrule.h"
#include "security/navigationrule.h"
#include "security/originpolicy.h"
#include "security/resourcerule.h"

#include <QtTest/QtTest>

using namespace Kavri;

// A NavigationVerdict column needs its metatype declared, both for addColumn and for QFETCH. The
// macro specialises a Qt template, so it has to stand outside every namespace, which is why the
// name is spelled in full.
Q_DECLARE_METATYPE(Kavri::NavigationVerdict)

namespace {

// App is also the home given to OriginPolicy in most of the request rows. Foreign differs from it
// in host and port, so the two never share an origin.
const QUrl App(QStringLiteral("http://127.0.0.1:8000/index.html"));
const QUrl Foreign(QStringLiteral("http://localhost:8001/page.html"));

} // namespace

// Qt Test pairs the slots by name: the one ending in _data fills a table, then its partner runs
// once for each row. Renaming one without the other cuts the test off from its rows. The partners
// only convert a row's values and compare a single result, so the expectations live in the tables.
class TestPageRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void navigation_data();
    void navigation();
    void newWindow_data();
    void newWindow();
    void engineSchemes_data();
    void engineSchemes();
    void request_data();
    void request();
    void appDocuments_data();
    void appDocuments();
    void askedByApplication_data();
    void askedByApplication();
};

// Neighbouring rows mostly differ in one fact, so a failing row points at the condition that
// broke. Keep that when adding rows.
void TestPageRules::navigation_data()
{
    // Values must be streamed in the order the columns are added, and the names must match the
    // QFETCH variables. A plain literal fits a QString column, but a QUrl column needs a QUrl.
    QTest::addColumn<QUrl>("target");
    // Flags, each present or not: main, engine, external, target, document,
    // restricted, gesture (the NavigationFacts members).
    QTest::addColumn<QString>("facts");
    QTest::addColumn<NavigationVerdict>("verdict");

    const auto Load = NavigationVerdict::Load;
    const auto Open = NavigationVerdict::OpenExternally;
    const auto Refuse = NavigationVerdict::Refuse;
    const QUrl mail(QStringLiteral("mailto:a@example.com"));
    // What makes this scheme one the host did not allow is that its rows leave out "external". The
    // test never works that flag out from the URL.
    const QUrl unknown(QStringLiteral("kavritest://run?payload=--help"));

    // Base case for this group. Taking away "gesture", "document" or "main" in the rows below
    // turns Open into Refuse, while taking away "restricted" changes nothing.
    QTest::newRow("allowed scheme, clicked in an allowed document")
        << mail << "main external document restricted gesture" << Open;
    QTest::newRow("allowed scheme, with navigation unrestricted")
        << mail << "main external document gesture" << Open;
    QTest::newRow("allowed scheme, no gesture") << mail << "main external document restricted" << Refuse;
    QTest::newRow("allowed scheme, from a refused document")
        << mail << "main external restricted gesture" << Refuse;
    QTest::newRow("allowed scheme, from a frame") << mail << "external document restricted gesture" << Refuse;
    // Main frame, allowed document and gesture are all present, so the refusal rests on the
    // missing "external". The next row shows that lifting the restriction does not open such a
    // scheme either.
    QTest::newRow("scheme the host did not allow") << unknown << "main document restricted gesture" << Refuse;
    QTest::newRow("unknown scheme, unrestricted") << unknown << "main document gesture" << Refuse;

    QTest::newRow("restricted: allowed target") << App << "main engine target document restricted" << Load;
    // With "target" absent, a click in an allowed document sends the address to the desktop
    // instead of loading it. The next two rows drop the gesture, then the document's standing, and
    // each ends in Refuse.
    QTest::newRow("restricted: foreign http, clicked")
        << Foreign << "main engine document restricted gesture" << Open;
    QTest::newRow("restricted: foreign http, no gesture") << Foreign << "main engine document restricted" << Refuse;
    QTest::newRow("restricted: foreign http, clicked in a refused document")
        << Foreign << "main engine restricted gesture" << Refuse;
    // The flags are the same as for the clicked foreign http row, so only the target's scheme can
    // explain the different verdict. The data: row below works the same way.
    QTest::newRow("restricted: foreign file:, clicked")
        << QUrl(QStringLiteral("file:///etc/passwd")) << "main engine document restricted gesture" << Refuse;
    QTest::newRow("restricted: data:, clicked")
        << QUrl(QStringLiteral("data:text/html,hi")) << "main engine document restricted gesture" << Refuse;
    // Neither "main" nor "target" is set and the verdict is still Load: the restriction binds the
    // main frame only.
    QTest::newRow("restricted: a frame loads anything") << Foreign << "engine document restricted" << Load;
    QTest::newRow("unrestricted: foreign http loads in the view") << Foreign << "main engine document" << Load;
    QTest::newRow("unrestricted: from a refused document") << Foreign << "main engine" << Load;
}

// Turns the words of the facts column into the members of NavigationFacts. For example, "main
// engine document restricted" sets four of them to true and leaves targetAllowed,
// schemeOpensExternally and userGesture false.
void TestPageRules::navigation()
{
    QFETCH(QUrl, target);
    QFETCH(QString, facts);
    QFETCH(NavigationVerdict, verdict);

    // The later lookups compare whole words. A misspelt flag in a row raises no error, it just
    // counts as absent, so check the spelling when a new row gives an odd verdict.
    const QStringList flags = facts.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    NavigationFacts given;
    given.target = target;
    given.mainFrame = flags.contains(QLatin1String("main"));
    given.engineScheme = flags.contains(QLatin1String("engine"));
    given.schemeOpensExternally = flags.contains(QLatin1String("external"));
    given.targetAllowed = flags.contains(QLatin1String("target"));
    given.documentAllowed = flags.contains(QLatin1String("document"));
    given.restricted = flags.contains(QLatin1String("restricted"));
    given.userGesture = flags.contains(QLatin1String("gesture"));
    QCOMPARE(judgeNavigation(given), verdict);
}

// Unlike navigation, this decision takes no restricted flag and no verdict on the target. Load is
// not expected in any row: a new window is either handed to the desktop or refused.
void TestPageRules::newWindow_data()
{
    QTest::addColumn<QUrl>("target");
    QTest::addColumn<bool>("openerAllowed");
    QTest::addColumn<bool>("gesture");
    QTest::addColumn<NavigationVerdict>("verdict");

    const auto Open = NavigationVerdict::OpenExternally;
    const auto Refuse = NavigationVerdict::Refuse;
    QTest::newRow("http, clicked") << Foreign << true << true << Open;
    QTest::newRow("https, clicked") << QUrl(QStringLiteral("https://example.com/")) << true << true << Open;
    QTest::newRow("http, no gesture") << Foreign << true << false << Refuse;
    QTest::newRow("http, from a refused document") << Foreign << false << true << Refuse;
    // From here on the opener is allowed and the gesture is present, so the scheme alone decides.
    // Even the application's own qrc: address is refused, and such an address names a resource
    // inside this process that another program could not open.
    QTest::newRow("blank window") << QUrl(QStringLiteral("about:blank")) << true << true << Refuse;
    QTest::newRow("file:") << QUrl(QStringLiteral("file:///etc/passwd")) << true << true << Refuse;
    QTest::newRow("application's qrc:") << QUrl(QStringLiteral("qrc:/index.html")) << true << true << Refuse;
}

void TestPageRules::newWindow()
{
    QFETCH(QUrl, target);
    QFETCH(bool, openerAllowed);
    QFETCH(bool, gesture);
    QFETCH(NavigationVerdict, verdict);
    QCOMPARE(judgeNewWindow(target, openerAllowed, gesture), verdict);
}

// The engine's own schemes: never handed to the desktop, whatever the host
// allowed, and a navigation to one is judged as the engine's.
void TestPageRules::engineSchemes_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("engine");
    // The scheme doubles as the row name, so a failure says which one was misjudged.
    for (const char *scheme : {"http", "https", "file", "qrc", "data", "blob", "about", "javascript", "ws", "wss",
                               "filesystem", "chrome", "chrome-error", "devtools", "view-source"})
        QTest::newRow(scheme) << QString::fromLatin1(scheme) << true;
    // The function takes a bare string, not a QUrl, which would have lowered the case already. It
    // therefore has to ignore case itself.
    QTest::newRow("any case") << "View-Source" << true;
    QTest::newRow("a program's scheme") << "kavritest" << false;
    QTest::newRow("mailto") << "mailto" << false;
    QTest::newRow("no scheme") << "" << false;
}

void TestPageRules::engineSchemes()
{
    QFETCH(QString, scheme);
    QFETCH(bool, engine);
    QCOMPARE(isEngineScheme(scheme), engine);
}

void TestPageRules::request_data()
{
    // Values as Qt reports them: the initiator is an origin, the first party
    // the main frame's document.
    QTest::addColumn<QUrl>("home");
    // Addresses are kept as text here and made into QUrl in request(). Only home is a QUrl from
    // the start.
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<bool>("historyOrReload");
    QTest::addColumn<bool>("blockedBefore");
    QTest::addColumn<QString>("initiator");
    QTest::addColumn<QString>("firstParty");
    QTest::addColumn<bool>("allowed");

    const QString script = QStringLiteral("qrc:///kavri/kavri.js");
    const QString appOrigin = QStringLiteral("http://127.0.0.1:8000/");
    const QString foreignOrigin = QStringLiteral("http://localhost:8001/");
    const QString appDocument = App.toString();
    const QString foreignDocument = Foreign.toString();
    const QUrl qrcHome(QStringLiteral("qrc:/app/index.html"));
    const QUrl fileHome(QStringLiteral("file:///srv/app/index.html"));

    // First group: mainFrame is false, so these are fetches made by a document or a frame. The
    // application's files are given out only when both the initiator and the first party fit the
    // application.
    QTest::newRow("app document: its qrc: script") << App << script << false << false << false << appOrigin << appDocument << true;
    QTest::newRow("app document: kavri: file")
        << App << "kavri://app/logo.svg" << false << false << false << appOrigin << appDocument << true;
    QTest::newRow("foreign document: qrc: script")
        << App << script << false << false << false << foreignOrigin << foreignDocument << false;
    QTest::newRow("foreign document: kavri: file")
        << App << "kavri://app/logo.svg" << false << false << false << foreignOrigin << foreignDocument << false;
    // The first party is the application's page, so looking at that alone would let the frame
    // through. The initiator is what gives it away.
    QTest::newRow("foreign frame in the app document: qrc: script")
        << App << script << false << false << false << foreignOrigin << appDocument << false;
    // A frame with an opaque origin reports "null". As a QUrl that has no scheme or host, so it
    // cannot equal the application's origin.
    QTest::newRow("opaque frame in the app document: qrc: script")
        << App << script << false << false << false << "null" << appDocument << false;
    // Same initiator and first party as the refused rows above, yet allowed, because the address
    // is not one of the application's files. The rule does not stop a foreign page from loading
    // its own.
    QTest::newRow("foreign document: its own files")
        << App << "http://localhost:8001/x.js" << false << false << false << foreignOrigin << foreignDocument << true;
    QTest::newRow("qrc: document: qrc: image")
        << qrcHome << "qrc:/app/logo.png" << false << false << false << "qrc:" << "qrc:/app/index.html" << true;
    QTest::newRow("file: document: qrc: script")
        << fileHome << script << false << false << false << "file:///" << "file:///srv/app/index.html" << true;
    QTest::newRow("file: document elsewhere: qrc: script")
        << fileHome << script << false << false << false << "file:///" << "file:///tmp/evil.html" << false;

    // Second group: main frame navigations. A load started by the host has no initiator, and its
    // first party is already the target.
    QTest::newRow("host loads the app") << App << appDocument << true << false << false << QString() << appDocument << true;
    QTest::newRow("host loads qrc:") << App << "qrc:/index.html" << true << false << false << QString() << "qrc:/index.html"
                                     << true;
    // The home page itself is the target, but a foreign document chose the query, so the
    // navigation is refused.
    QTest::newRow("foreign document to the app with a query")
        << App << "http://127.0.0.1:8000/index.html?do=x" << true << false << false << foreignOrigin << foreignDocument << false;
    QTest::newRow("foreign document to qrc:")
        << App << "qrc:/index.html?do=x" << true << false << false << foreignOrigin << foreignDocument << false;
    // Here the first party is the application's and only the initiator is foreign, so the main
    // frame rows need the initiator check as well.
    QTest::newRow("foreign frame sends the top to the app")
        << App << "http://127.0.0.1:8000/index.html?do=x" << true << false << false << foreignOrigin << appDocument << false;
    QTest::newRow("foreign document elsewhere")
        << App << "http://example.com/" << true << false << false << foreignOrigin << foreignDocument << true;
    // Also a foreign initiator and an application target, but historyOrReload is set: going back
    // to an entry is allowed where a fresh navigation is not.
    QTest::newRow("foreign document steps back into the app")
        << App << appDocument << true << true << false << foreignOrigin << foreignDocument << true;
    QTest::newRow("app document within itself")
        << App << "http://127.0.0.1:8000/other.html" << true << false << false << appOrigin << appDocument << true;
    QTest::newRow("app document to foreign") << App << foreignDocument << true << false << false << appOrigin << appDocument
                                             << true;
    QTest::newRow("file: document within its directory")
        << fileHome << "file:///srv/app/b.html" << true << false << false << "file:///" << "file:///srv/app/index.html" << true;
    // Without an initiator and with the first party equal to the target, this looks just like a
    // load by the host. blockedBefore is what keeps a reload from carrying out the navigation that
    // was refused earlier.
    QTest::newRow("reload of a blocked navigation's error page")
        << App << "http://127.0.0.1:8000/index.html?do=x" << true << true << true << QString()
        << "http://127.0.0.1:8000/index.html?do=x" << false;
    // The counterpart of the allowed step back above: once the entry was blocked, history no
    // longer excuses it.
    QTest::newRow("foreign document steps back to a blocked entry")
        << App << "http://127.0.0.1:8000/index.html?do=x" << true << true << true << foreignOrigin << foreignDocument
        << false;
}

// Covers which kavri: addresses may become a document. XML and SVG can run script when shown as a
// document, so the same file may be refused as "main" or "frame" and allowed as an image or a
// fetch.
void TestPageRules::appDocuments_data()
{
    QTest::addColumn<QString>("url");
    // "main", "frame" or "" (a script, an image...).
    QTest::addColumn<QString>("as");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("html document") << "kavri://app/index.html" << "main" << true;
    QTest::newRow("html in capitals") << "kavri://app/INDEX.HTM" << "main" << true;
    QTest::newRow("folder") << "kavri://app/docs/" << "main" << true;
    // The last part of the path has no extension, and such a route is accepted as a document.
    QTest::newRow("route") << "kavri://app/settings/profile" << "frame" << true;
    QTest::newRow("xml as a document") << "kavri://app/page.xml" << "main" << false;
    QTest::newRow("xml in a frame") << "kavri://app/page.xml" << "frame" << false;
    QTest::newRow("svg as a document") << "kavri://app/logo.svg" << "main" << false;
    QTest::newRow("svg as an image") << "kavri://app/logo.svg" << "" << true;
    QTest::newRow("xml fetched by the page") << "kavri://app/data.xml" << "" << true;
    // The address ends in ".html" but its path ends in ".svg". The type has to be read from the
    // path, without the query.
    QTest::newRow("svg with a query") << "kavri://app/logo.svg?x=.html" << "main" << false;
    // "%2E" is an encoded dot, so the path has to be decoded before its extension is judged. The
    // "%2e%2e" row below needs the same decoding to be seen as "..".
    QTest::newRow("encoded extension") << "kavri://app/logo%2Esvg" << "main" << false;
    // A folder's URL: the scheme answers it with an index.html or nothing.
    QTest::newRow("dotted folder") << "kavri://app/v1.2/" << "main" << true;
    QTest::newRow("a path that leaves the folder") << "kavri://app/%2e%2e/index.html" << "main" << false;
    // An SVG as the main document is fine under http, so the document type check belongs to the
    // kavri: scheme alone.
    QTest::newRow("another scheme's svg") << "http://127.0.0.1:8000/logo.svg" << "main" << true;
}

// Initiator and first party are fixed to the application's own, so the origin side is satisfied
// and the outcome depends on the address and on how it is loaded.
void TestPageRules::appDocuments()
{
    QFETCH(QString, url);
    QFETCH(QString, as);
    QFETCH(bool, allowed);
    ResourceRequest request;
    request.url = QUrl(url);
    // An empty "as" leaves both flags false, which stands for a plain fetch such as an image.
    request.mainFrame = as == QLatin1String("main");
    request.subFrame = as == QLatin1String("frame");
    request.initiator = QUrl(QStringLiteral("kavri://app"));
    request.firstParty = QUrl(QStringLiteral("kavri://app/index.html"));
    const OriginPolicy policy(QUrl(QStringLiteral("kavri://app/")));
    // allowRequest gets the origin decision as a callable and not the policy itself. The lambda
    // holds the policy by reference, which is fine because both live until the end of this call.
    QCOMPARE(allowRequest(request, [&policy](const QUrl &document) { return policy.allows(document); }), allowed);
}

// The policy is built afresh from the row's home, so no row can influence another. subFrame is not
// set here; appDocuments() covers it.
void TestPageRules::request()
{
    QFETCH(QUrl, home);
    QFETCH(QString, url);
    QFETCH(bool, mainFrame);
    QFETCH(bool, historyOrReload);
    QFETCH(bool, blockedBefore);
    QFETCH(QString, initiator);
    QFETCH(QString, firstParty);
    QFETCH(bool, allowed);

    const OriginPolicy policy(home);
    ResourceRequest request;
    request.url = QUrl(url);
    request.mainFrame = mainFrame;
    request.historyOrReload = historyOrReload;
    request.blockedBefore = blockedBefore;
    request.initiator = QUrl(initiator);
    request.firstParty = QUrl(firstParty);
    const auto allows = [&policy](const QUrl &document) { return policy.allows(document); };
    QCOMPARE(allowRequest(request, allows), allowed);
}

// The origin of whoever asks must match the document, and the document must itself be allowed. The
// rows break one of these at a time.
void TestPageRules::askedByApplication_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("documentAllowed");
    QTest::addColumn<bool>("asked");

    QTest::newRow("the allowed document") << "http://127.0.0.1:8000/" << App.toString() << true << true;
    // Port 80 is the default for http, so an origin that spells it out still equals a document
    // address that leaves it out.
    QTest::newRow("default port spelled out") << "http://example.com:80/" << "http://example.com/a" << true << true;
    QTest::newRow("a frame of another origin") << "http://localhost:8001/" << App.toString() << true << false;
    QTest::newRow("same host, other port") << "http://127.0.0.1:8001/" << App.toString() << true << false;
    // Origin and document agree here, so the refusal comes from documentAllowed alone.
    QTest::newRow("a refused document") << "http://localhost:8001/" << Foreign.toString() << false << false;
    // Neither this origin nor the file: one below has a host to compare, yet both must still match
    // their document.
    QTest::newRow("qrc: document") << "qrc:" << "qrc:/app/index.html" << true << true;
    QTest::newRow("file: document") << "file:///" << "file:///srv/app/index.html" << true << true;
    QTest::newRow("opaque origin") << "null" << App.toString() << true << false;
}

void TestPageRules::askedByApplication()
{
    QFETCH(QString, origin);
    QFETCH(QString, document);
    QFETCH(bool, documentAllowed);
    QFETCH(bool, asked);
    // The qualification is needed: inside this class the plain name finds the test slot, which
    // hides the function under test.
    QCOMPARE(Kavri::askedByApplication(QUrl(origin), QUrl(document), documentAllowed), asked);
}

// The rules work on plain values, so no application object or event loop is created. A test that
// needs either would have to use another main macro.
QTEST_APPLESS_MAIN(TestPageRules)

#include "tst_pagerules.moc"
