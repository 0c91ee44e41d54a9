// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The dispatcher's side of the origin check, without a page: what a refused
// document gets, and what becomes of pushes held during a navigation.
#include "bridge/webeventdispatch.h"
#include "echomodule.h"

#include <QtTest/QtTest>

using Access = WebEventDispatch::PageAccess;

namespace {

// Not QStringLiteral: moc cannot read raw strings inside macro arguments.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

class SystemEventCounter : public QObject
{
    Q_OBJECT
public:
    int calls = 0;

public Q_SLOTS:
    bool onMessage(const std::string &, json &)
    {
        ++calls;
        return true;
    }
};

class TestPageAccess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusedDocumentGetsNothing_data();
    void refusedDocumentGetsNothing();
    void heldPushesFollowTheVerdict_data();
    void heldPushesFollowTheVerdict();
    void checkDecidesWhileHeld();
};

void TestPageAccess::refusedDocumentGetsNothing_data()
{
    QTest::addColumn<int>("access");
    QTest::newRow("refused") << int(Access::Refused);
    // Held with nobody to ask: nothing is answered either.
    QTest::newRow("held") << int(Access::Held);
}

void TestPageAccess::refusedDocumentGetsNothing()
{
    QFETCH(int, access);
    WebEventDispatch dispatch(nullptr);
    auto *echo = new KavriTest::EchoModule;
    dispatch.registerModule(echo, true);
    SystemEventCounter receiver;
    QObject::connect(&dispatch, SIGNAL(kavriSystemEvent(const std::string&, json&)), &receiver,
                     SLOT(onMessage(const std::string&, json&)));
    QSignalSpy pushes(&dispatch, &WebEventDispatch::signalToWeb);

    dispatch.setPageAccess(Access(access));
    QCOMPARE(dispatch.msgToQt(text("{\"module\":\"echo\",\"data\":1}")),
             text("{\"error\":\"origin not allowed\"}"));
    // Refused before the text is even read.
    QCOMPARE(dispatch.msgToQt(QStringLiteral("not json")), text("{\"error\":\"origin not allowed\"}"));
    QVERIFY(!dispatch.sysmsgToQt(text("{\"event\":\"x\"}")));
    QCOMPARE(receiver.calls, 0);
    KavriTest::EchoModule other("other");
    dispatch.addEventModule(&other, false);
    echo->send("tick");

    // The host's own registration still works, and an allowed page gets all.
    KavriTest::EchoModule late("late");
    dispatch.registerModule(&late, false);
    dispatch.setPageAccess(Access::Allowed);
    QCOMPARE(dispatch.msgToQt(text("{\"module\":\"other\"}")),
             text("{\"error\":\"can't find module handler\"}"));
    QCOMPARE(dispatch.msgToQt(text("{\"module\":\"late\",\"data\":2}")), text("{\"data\":2}"));
    QVERIFY(dispatch.sysmsgToQt(text("{\"event\":\"x\"}")));
    QCOMPARE(receiver.calls, 1);
    // A push sent while refused is gone; one sent while held was delivered
    // when access was allowed.
    QCOMPARE(pushes.count(), Access(access) == Access::Held ? 1 : 0);
}

void TestPageAccess::heldPushesFollowTheVerdict_data()
{
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QStringList>("delivered");
    QTest::newRow("allowed: in order") << int(Access::Allowed) << QStringList({"a", "b", "c"});
    QTest::newRow("refused: dropped") << int(Access::Refused) << QStringList();
}

void TestPageAccess::heldPushesFollowTheVerdict()
{
    QFETCH(int, verdict);
    QFETCH(QStringList, delivered);
    WebEventDispatch dispatch(nullptr);
    QStringList seen;
    connect(&dispatch, &WebEventDispatch::signalToWeb, this, [&seen](const QString &text) { seen << text; });

    dispatch.setPageAccess(Access::Held);
    dispatch.pushToPage(QStringLiteral("a"));
    WebEventDispatch::emitToAll(QStringLiteral("b"));
    dispatch.pushToPage(QStringLiteral("c"));
    QVERIFY(seen.isEmpty());
    dispatch.setPageAccess(Access(verdict));
    QCOMPARE(seen, delivered);
    // Nothing stays behind for a later document.
    dispatch.setPageAccess(Access::Held);
    dispatch.setPageAccess(Access::Allowed);
    QCOMPARE(seen, delivered);
}

void TestPageAccess::checkDecidesWhileHeld()
{
    WebEventDispatch dispatch(nullptr);
    dispatch.registerModule(new KavriTest::EchoModule, true);
    QStringList seen;
    connect(&dispatch, &WebEventDispatch::signalToWeb, this, [&seen](const QString &text) { seen << text; });
    bool momentary = true;
    int asked = 0;
    dispatch.setAccessCheck([&] {
        ++asked;
        return momentary;
    });

    dispatch.setPageAccess(Access::Held);
    // A request is answered by the momentary verdict, a push still waits.
    QCOMPARE(dispatch.msgToQt(text("{\"module\":\"echo\",\"data\":1}")), text("{\"data\":1}"));
    dispatch.pushToPage(QStringLiteral("p"));
    QVERIFY(seen.isEmpty());
    momentary = false;
    QVERIFY(!dispatch.sysmsgToQt(text("{\"event\":\"x\"}")));
    QCOMPARE(asked, 3);

    // The check may settle the access; the push then goes out at once.
    dispatch.setAccessCheck([&dispatch] {
        dispatch.setPageAccess(Access::Allowed);
        return true;
    });
    dispatch.pushToPage(QStringLiteral("q"));
    QCOMPARE(seen, QStringList({"p", "q"}));
    // Once settled, nobody is asked.
    dispatch.setAccessCheck([&asked] { return ++asked, false; });
    QCOMPARE(dispatch.msgToQt(text("{\"module\":\"echo\",\"data\":2}")), text("{\"data\":2}"));
    QCOMPARE(asked, 3);
}

QTEST_GUILESS_MAIN(TestPageAccess)

#include "tst_pageaccess.moc"
