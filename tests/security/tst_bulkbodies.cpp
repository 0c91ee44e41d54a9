// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bulk/bulkbodies.h"

#include <QtTest/QtTest>

using Kavri::BulkBodies;

// Who may read a large text kept for a document, and for which documents
// one is kept at all.
class TestBulkBodies : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readers_data();
    void readers();
};

void TestBulkBodies::readers_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("initiator");
    // Kept for the document at all; then taken by the initiator.
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("taken");

    QTest::newRow("the document's origin") << "kavri://app/index.html" << "kavri://app" << true << true;
    QTest::newRow("qrc:") << "qrc:/page/index.html" << "qrc:" << true << true;
    QTest::newRow("https, default port spelled out") << "https://a.test/" << "https://a.test:443/" << true << true;
    QTest::newRow("another origin") << "kavri://app/index.html" << "http://127.0.0.1:8000/" << true << false;
    QTest::newRow("an opaque reader") << "kavri://app/index.html" << "null" << true << false;
    // Every file: page is of one origin: any other file could read it.
    QTest::newRow("file: never kept") << "file:///srv/app/index.html" << "file:///" << false << false;
    QTest::newRow("data: never kept") << "data:text/html,x" << "null" << false << false;
    QTest::newRow("about:blank never kept") << "about:blank" << "null" << false << false;
}

void TestBulkBodies::readers()
{
    QFETCH(QString, document);
    QFETCH(QString, initiator);
    QFETCH(bool, kept);
    QFETCH(bool, taken);
    BulkBodies &bodies = BulkBodies::instance();
    const int owner = 0;
    const QString name = bodies.keep(std::string(64, 'x'), QUrl(document), &owner);
    QCOMPARE(!name.isEmpty(), kept);
    QCOMPARE(BulkBodies::servesDocument(QUrl(document)), kept);
    std::string body;
    QCOMPARE(!name.isEmpty() && bodies.take(name, QUrl(initiator), body), taken);
    if (taken)
        QCOMPARE(body, std::string(64, 'x'));
    bodies.forget(&owner);
    QCOMPARE(bodies.heldBytes(), std::size_t(0));
}

QTEST_APPLESS_MAIN(TestBulkBodies)
#include "tst_bulkbodies.moc"
