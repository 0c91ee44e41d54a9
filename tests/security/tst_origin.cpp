// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "security/origin.h"

#include <QtTest/QtTest>

using Kavri::Origin;

// Checks on URL strings alone when two URLs count as one origin, and how a single origin presents
// itself. Qt Test runs equality and parts once per row of the table that the matching _data slot
// fills, so the column names and types there must agree with the QFETCH lines. Rows share no
// state, and each builds its origins afresh.
class TestOrigin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void equality_data();
    void equality();
    void parts_data();
    void parts();
};

void TestOrigin::equality_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("https: default port spelled out") << "https://app.example" << "https://app.example:443/x" << true;
    QTest::newRow("http: default port spelled out") << "http://app.example/" << "http://app.example:80" << true;
    QTest::newRow("ws: default port spelled out") << "ws://app.example/" << "ws://app.example:80/" << true;
    // Only a scheme's own default port is filled in: the first URL has port 80, the second 443, so
    // they differ.
    QTest::newRow("http: https's port is not its default") << "http://app.example" << "http://app.example:443" << false;
    QTest::newRow("https and http") << "https://app.example" << "http://app.example" << false;
    QTest::newRow("other port") << "http://127.0.0.1:8000/" << "http://127.0.0.1:8001/" << false;
    QTest::newRow("host in capitals") << "https://APP.example/" << "https://app.example/" << true;
    QTest::newRow("IDN and its punycode") << QStringLiteral("https://b\u00fccher.example/")
                                          << "https://xn--bcher-kva.example/" << true;
    QTest::newRow("subdomain") << "https://app.example/" << "https://a.app.example/" << false;
    // The hosts are compared as written, even though DNS may resolve both to one machine.
    QTest::newRow("trailing dot") << "https://app.example/" << "https://app.example./" << false;
    QTest::newRow("user info is no part") << "https://u:p@app.example/" << "https://app.example/" << true;
    QTest::newRow("as the engine reports it") << "https://app.example:8443/" << "https://app.example:8443/a?q#f"
                                              << true;

    // Every path on the same file: host shares one origin, so this comparison cannot keep one
    // directory apart from another.
    QTest::newRow("file: other directories") << "file:///srv/a/x.html" << "file:///home/b/y.html" << true;
    QTest::newRow("file: as the engine reports it") << "file:///" << "file:///srv/a/x.html" << true;
    QTest::newRow("file: other host") << "file://server/a/x.html" << "file:///a/x.html" << false;
    QTest::newRow("qrc: other resources") << "qrc:/a/index.html" << "qrc:///b/c.js" << true;
    QTest::newRow("qrc: as the engine reports it") << "qrc:" << "qrc:/a/index.html" << true;
    QTest::newRow("qrc and file") << "qrc:/a/index.html" << "file:///a/index.html" << false;

    QTest::newRow("kavri://app") << "kavri://app" << "kavri://app/assets/a.js" << true;
    QTest::newRow("kavri: other host") << "kavri://app/" << "kavri://other/" << false;
    // Identical text on both sides must still compare unequal: without a host there is nothing to
    // match on, and a plain string comparison would fail this row.
    QTest::newRow("kavri: no host is opaque") << "kavri:/assets/a.js" << "kavri:/assets/a.js" << false;
    QTest::newRow("http: no host is opaque") << "http:///x" << "http:///x" << false;
    QTest::newRow("a host named app") << "https://app" << "kavri://app" << false;

    // Equality is not reflexive for opaque origins, so code must not expect to find one again by
    // comparing it with itself.
    QTest::newRow("data: is opaque, even to itself") << "data:text/html,x" << "data:text/html,x" << false;
    QTest::newRow("about:blank is opaque") << "about:blank" << "about:blank" << false;
    QTest::newRow("javascript: is opaque") << "javascript:1" << "javascript:1" << false;
    QTest::newRow("null is opaque") << "null" << "null" << false;
    QTest::newRow("empty is opaque") << "" << "" << false;

    QTest::newRow("blob: inner origin") << "blob:https://app.example/0b5a" << "https://app.example:443/" << true;
    QTest::newRow("blob: other inner origin") << "blob:https://evil.example/0b5a" << "https://app.example/" << false;
    QTest::newRow("blob: of the app scheme") << "blob:kavri://app/0b5a" << "kavri://app/" << true;
    QTest::newRow("blob: of an opaque document") << "blob:null/0b5a" << "null" << false;
    // A nested blob: does not pass on the https origin buried two levels down.
    QTest::newRow("blob: inside blob:") << "blob:blob:https://app.example/1/2" << "https://app.example/" << false;
    QTest::newRow("filesystem: inner origin") << "filesystem:https://app.example/temporary/x"
                                              << "https://app.example/" << true;
}

void TestOrigin::equality()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    const Origin first = Origin::of(QUrl(a));
    const Origin second = Origin::of(QUrl(b));
    // Both orders, the negation and the free function must agree; for an opaque pair this means ==
    // is false and != true, even for identical URLs.
    QCOMPARE(first == second, same);
    QCOMPARE(second == first, same);
    QCOMPARE(first != second, !same);
    QCOMPARE(Kavri::sameOrigin(QUrl(a), QUrl(b)), same);
}

void TestOrigin::parts_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("serialized");
    QTest::addColumn<int>("port");
    // The text leaves out a default port, while port() still reports it as 443; -1 below stands
    // for no port.
    QTest::newRow("https") << "https://App.Example/x" << "https://app.example" << 443;
    QTest::newRow("http with a port") << "http://127.0.0.1:5173/" << "http://127.0.0.1:5173" << 5173;
    QTest::newRow("the app scheme") << "kavri://app/index.html" << "kavri://app" << -1;
    QTest::newRow("file:") << "file:///srv/a.html" << "file://" << -1;
    QTest::newRow("blob:") << "blob:https://app.example:8443/0b5a" << "https://app.example:8443" << 8443;
    QTest::newRow("data:") << "data:,x" << "null" << -1;
}

void TestOrigin::parts()
{
    QFETCH(QString, url);
    QFETCH(QString, serialized);
    QFETCH(int, port);
    const Origin origin = Origin::of(QUrl(url));
    QCOMPARE(origin.toString(), serialized);
    QCOMPARE(origin.port(), port);
    // Only an opaque origin serializes as null, so the expected flag follows from the text and
    // needs no column.
    QCOMPARE(origin.isOpaque(), serialized == QLatin1String("null"));
}

// No application object is created, so tests added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestOrigin)
#include "tst_origin.moc"
