// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "security/originpolicy.h"

#include <QtTest/QtTest>

using Kavri::OriginPolicy;

// Checks which documents an OriginPolicy lets through, by URL alone, with no page and no
// application object. Each data row gives a home URL, an optional change to the policy, a document
// and the expected answer; verdict() builds a new policy from the home, applies the change and
// compares what allows() returns. No state passes from one row to the next, so rows can be added
// or moved freely.
class TestOriginPolicy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void verdict_data();
    void verdict();
};

void TestOriginPolicy::verdict_data()
{
    // widen: "origin <url>", "dir <path>", "off" or empty.
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("widen");
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("allowed");

    const QString web = QStringLiteral("http://example.com/app/index.html");
    // Path, query and fragment do not count for an http: home: both URLs come down to http,
    // example.com and port 80.
    QTest::newRow("http: same origin, other path") << web << QString() << "http://example.com/other?q=1#f" << true;
    // QUrl reports port -1 when none is written, so the scheme's default has to be filled in
    // before ports are compared: -1 and 80 must come out equal here.
    QTest::newRow("http: default port spelled out") << web << QString() << "http://example.com:80/" << true;
    QTest::newRow("http: host in capitals") << web << QString() << "http://EXAMPLE.com/" << true;
    QTest::newRow("http: user info is no part of the origin") << web << QString() << "http://u:p@example.com/" << true;
    QTest::newRow("http: other scheme") << web << QString() << "https://example.com/" << false;
    QTest::newRow("http: other port") << web << QString() << "http://example.com:8080/" << false;
    QTest::newRow("http: subdomain") << web << QString() << "http://a.example.com/" << false;
    // The host has to match as a whole. Comparing only the start of the text would take
    // example.com.evil.test for example.com.
    QTest::newRow("http: name as a prefix") << web << QString() << "http://example.com.evil.test/" << false;
    QTest::newRow("http: trailing dot") << web << QString() << "http://example.com./" << false;
    QTest::newRow("https: default port") << "https://a.test:443/" << QString() << "https://a.test/x" << true;
    QTest::newRow("loopback: other port") << "http://127.0.0.1:8000/" << QString() << "http://127.0.0.1:8001/" << false;
    QTest::newRow("loopback: other name") << "http://127.0.0.1:8000/" << QString() << "http://localhost:8000/" << false;
    // A custom scheme has no default port to fill in; scheme and host decide.
    QTest::newRow("custom scheme: same host") << "app://main/index.html" << QString() << "app://main/x" << true;
    QTest::newRow("custom scheme: other host") << "app://main/index.html" << QString() << "app://other/x" << false;

    const QString qrc = QStringLiteral("qrc:/app/index.html");
    // qrc: URLs have no host, so a qrc: home covers every resource, whether written with one slash
    // or three.
    QTest::newRow("qrc: any resource") << qrc << QString() << "qrc:///other/x.html" << true;
    QTest::newRow("qrc: to http") << qrc << QString() << "http://127.0.0.1/" << false;
    QTest::newRow("qrc: to file") << qrc << QString() << "file:///app/index.html" << false;

    const QString file = QStringLiteral("file:///srv/app/ui/index.html");
    // For a file: home the measure is the directory that holds the home document, here
    // /srv/app/ui/, with everything below it.
    QTest::newRow("file: same directory") << file << QString() << "file:///srv/app/ui/other.html" << true;
    QTest::newRow("file: below") << file << QString() << "file:///srv/app/ui/sub/x.html" << true;
    QTest::newRow("file: the directory itself") << file << QString() << "file:///srv/app/ui/" << true;
    // The directory must match up to its closing slash: /srv/app/uix begins with /srv/app/ui but
    // lies outside it.
    QTest::newRow("file: directory name as a prefix") << file << QString() << "file:///srv/app/uix/a.html" << false;
    QTest::newRow("file: parent") << file << QString() << "file:///srv/app/x.html" << false;
    QTest::newRow("file: dot-dot") << file << QString() << "file:///srv/app/ui/../x.html" << false;
    // %2F is an encoded slash, so the last segment reads "..%2Fx.html" and is no plain dot-dot.
    // Decoded, the path leads to /srv/app/x.html, outside the directory, and must be refused like
    // the row above.
    QTest::newRow("file: encoded dot-dot") << file << QString() << "file:///srv/app/ui/..%2Fx.html" << false;
    QTest::newRow("file: other host") << file << QString() << "file://server/srv/app/ui/x.html" << false;
    QTest::newRow("file: to http") << file << QString() << "http://127.0.0.1/srv/app/ui/" << false;

    QTest::newRow("data: never") << web << QString() << "data:text/html,<p>hi" << false;
    QTest::newRow("about:blank never") << web << QString() << "about:blank" << false;
    QTest::newRow("javascript: never") << web << QString() << "javascript:alert(1)" << false;
    QTest::newRow("blob: of the origin") << web << QString() << "blob:http://example.com/0b5a" << true;
    QTest::newRow("blob: of another origin") << web << QString() << "blob:http://evil.test/0b5a" << false;
    QTest::newRow("blob: of an opaque origin") << web << QString() << "blob:null/0b5a" << false;
    // Refused although the inner path lies below the home directory: a file: home does not extend
    // to blob: URLs.
    QTest::newRow("blob: of a file") << file << QString() << "blob:file:///srv/app/ui/0b5a" << false;
    QTest::newRow("empty URL") << web << QString() << QString() << false;
    // An opaque origin equals nothing, not even itself, so such a home leaves the policy with no
    // document to allow.
    QTest::newRow("data: home allows not even itself") << "data:text/html,x" << QString() << "data:text/html,x" << false;
    QTest::newRow("about:blank home allows nothing") << "about:blank" << QString() << "about:blank" << false;

    // Only the origin of the URL given to allowOrigin() counts; /any/path does not limit the grant
    // to that path.
    QTest::newRow("allowed origin") << qrc << "origin https://api.test/any/path" << "https://api.test/x" << true;
    QTest::newRow("allowed origin, other port") << qrc << "origin https://api.test" << "https://api.test:8443/" << false;
    // allowOrigin() adds to the home's origin and does not replace it.
    QTest::newRow("allowed origin keeps the home") << web << "origin https://api.test" << "http://example.com/" << true;
    QTest::newRow("allowed data: stays refused") << web << "origin data:text/html,x" << "data:text/html,x" << false;
    QTest::newRow("allowed directory") << qrc << "dir /srv/pages" << "file:///srv/pages/a/b.html" << true;
    QTest::newRow("allowed directory, trailing slash") << qrc << "dir /srv/pages/" << "file:///srv/pages/b.html" << true;
    QTest::newRow("allowed directory as a prefix") << qrc << "dir /srv/pages" << "file:///srv/pagesx/b.html" << false;
    // With the check off even data: passes, which no allowOrigin() call can achieve.
    QTest::newRow("check off: data:") << web << "off" << "data:text/html,x" << true;
    QTest::newRow("check off: other origin") << web << "off" << "http://evil.test/" << true;
}

void TestOriginPolicy::verdict()
{
    QFETCH(QString, home);
    QFETCH(QString, widen);
    QFETCH(QString, document);
    QFETCH(bool, allowed);

    OriginPolicy policy{QUrl(home)};
    // Takes all that follows the first space: "dir /srv/pages" gives "/srv/pages". For "off" and
    // for an empty text the result is empty, and the branches taken then do not use it.
    const QString argument = widen.section(QLatin1Char(' '), 1);
    if (widen.startsWith(QLatin1String("origin ")))
        policy.allowOrigin(QUrl(argument));
    else if (widen.startsWith(QLatin1String("dir ")))
        policy.allowFileDirectory(argument);
    else if (widen == QLatin1String("off"))
        policy.setEnabled(false);

    QCOMPARE(policy.allows(QUrl(document)), allowed);
}

QTEST_APPLESS_MAIN(TestOriginPolicy)

#include "tst_originpolicy.moc"
