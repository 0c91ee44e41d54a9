// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// What a refused document gets of the channel object, without a page: every
// slot and the version property refuse it, each counts toward the limit
// after which the view takes the channel away, and a document's
// announcement is the judge's, never a system message.
#include "bridge/webeventdispatch.h"

#include "testmodules.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

class TestRefusedDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everythingCountsTowardTheLimit_data();
    void everythingCountsTowardTheLimit();
    void announcementIsNoSystemMessage();
    void bulkOnlyWhereTheSchemeServes_data();
    void bulkOnlyWhereTheSchemeServes();
};

void TestRefusedDocument::everythingCountsTowardTheLimit_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("cut");
    const int limit = WebEventDispatch::MaxRefusedCalls;
    for (const char *what : {"msgToQt", "msgToQtSwapped", "sysmsgToQt", "acceptBulk", "bridgeVersion"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, one short").arg(QLatin1String(what))))
            << QString::fromLatin1(what) << limit - 1 << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, at the limit").arg(QLatin1String(what))))
            << QString::fromLatin1(what) << limit << true;
    }
}

void TestRefusedDocument::everythingCountsTowardTheLimit()
{
    QFETCH(QString, what);
    QFETCH(int, times);
    QFETCH(bool, cut);
    WebEventDispatch dispatch(nullptr);
    bool called = false;
    KavriTest::ScriptedModule module("m");
    module.handler = [&called](const std::string &, json &) { return called = true; };
    dispatch.addEventModule(&module, Kavri::Ownership::HostOwns);
    dispatch.setBulkOutlet([](std::string &&) { return QStringLiteral("name"); }, [] {});
    int cuts = 0;
    dispatch.setRefusedFloodListener([&cuts] { ++cuts; });
    dispatch.documents().begin(QUrl(QStringLiteral("https://elsewhere.example/")), false);

    const QString request = QStringLiteral(R"({"module":"m","event":"e"})");
    for (int i = 0; i < times; ++i) {
        if (what == QLatin1String("msgToQt"))
            QCOMPARE(dispatch.msgToQt(request), QStringLiteral(R"({"code":"origin-not-allowed","error":"origin not allowed"})"));
        else if (what == QLatin1String("msgToQtSwapped"))
            QCOMPARE(dispatch.msgToQtSwapped(request), QStringLiteral(R"({"code":"origin-not-allowed","error":"origin not allowed"})"));
        else if (what == QLatin1String("sysmsgToQt"))
            QVERIFY(!dispatch.sysmsgToQt(request));
        else if (what == QLatin1String("acceptBulk"))
            QVERIFY(!dispatch.acceptBulk());
        else
            QCOMPARE(dispatch.bridgeVersion(), 0);
    }
    QCoreApplication::processEvents();
    QCOMPARE(cuts, cut ? 1 : 0);
    QVERIFY(!called);
}

void TestRefusedDocument::announcementIsNoSystemMessage()
{
    WebEventDispatch dispatch(nullptr);
    WebEventDispatch another(nullptr);
    QSignalSpy system(&dispatch, &WebEventDispatch::kavriSystemEvent);
    quint64 began = 0;
    connect(&dispatch.documents(), &Kavri::DocumentLife::began, this, [&began](quint64 document) { began = document; });
    // Without a watcher (no view) it begins nothing, and reaches no receiver either way.
    QVERIFY(!dispatch.sysmsgToQt(dispatch.documents().announcement()));
    QCOMPARE(system.size(), 0);
    // Another view's key is any page's text: a system message like others.
    QVERIFY(another.documents().announcement() != dispatch.documents().announcement());
    dispatch.sysmsgToQt(another.documents().announcement());
    QCOMPARE(system.size(), 1);
    QCOMPARE(began, quint64(0));
}

void TestRefusedDocument::bulkOnlyWhereTheSchemeServes_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("bulk");
    QTest::newRow("the app scheme") << "kavri://app/index.html" << true << true;
    QTest::newRow("qrc:") << "qrc:/page/index.html" << true << true;
    // Every file: page is of one origin: the scheme serves none of them.
    QTest::newRow("an allowed file: page") << "file:///srv/app/index.html" << true << false;
    QTest::newRow("a refused document") << "kavri://app/index.html" << false << false;
}

void TestRefusedDocument::bulkOnlyWhereTheSchemeServes()
{
    QFETCH(QString, document);
    QFETCH(bool, allowed);
    QFETCH(bool, bulk);
    WebEventDispatch dispatch(nullptr);
    dispatch.setBulkOutlet([](std::string &&) { return QStringLiteral("name"); }, [] {});
    dispatch.documents().begin(QUrl(document), allowed);
    QCOMPARE(dispatch.acceptBulk(), bulk);
}

QTEST_MAIN(TestRefusedDocument)
#include "tst_refuseddocument.moc"
