// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Where Kavri::Application::pageUrl() shows a path: from the bundle, or
// under the dev server's own path.
#include "app/pageurl.h"

#include <QtTest/QtTest>

// Checks pageUrlFor() against a table of dev server addresses, bundle addresses and the address
// expected from each pair. The test function runs once per row, so a new case needs only a new
// row.
class TestPageUrl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pageUrl_data();
    void pageUrl();
};

void TestPageUrl::pageUrl_data()
{
    QTest::addColumn<QString>("dev");
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no dev server") << QString() << "kavri://app/index.html" << "kavri://app/index.html";
    QTest::newRow("root") << "http://localhost:5173/" << "kavri://app/" << "http://localhost:5173/";
    QTest::newRow("a file") << "http://localhost:5173/" << "kavri://app/index.html" << "http://localhost:5173/index.html";
    // The server address has no trailing slash here, yet exactly one must separate port and path.
    QTest::newRow("no path on the server") << "http://127.0.0.1:5173" << "kavri://app/settings"
                                           << "http://127.0.0.1:5173/settings";
    // The server's /app/ stays in front of the whole bundle path.
    QTest::newRow("the server's own base") << "http://localhost:5173/app/" << "kavri://app/settings/profile"
                                           << "http://localhost:5173/app/settings/profile";
    // The server's own ?x=1 is dropped, while ?self-test and #top come from the bundle address.
    QTest::newRow("query and fragment of the path") << "http://localhost:5173/?x=1" << "kavri://app/index.html?self-test#top"
                                                    << "http://localhost:5173/index.html?self-test#top";
}

void TestPageUrl::pageUrl()
{
    QFETCH(QString, dev);
    QFETCH(QString, bundle);
    QFETCH(QString, expected);
    QCOMPARE(Kavri::pageUrlFor(QUrl(dev), QUrl(bundle)), QUrl(expected));
}

// Only URLs are handled, so no GUI application or display is needed.
QTEST_GUILESS_MAIN(TestPageUrl)
#include "tst_pageurl.moc"
