// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The dispatcher's side of the origin check, without a page: what a refused
// document gets, and what becomes of pushes held during a navigation.
#include "bridge/webeventdispatch.h"
#include "echomodule.h"

#include <QtTest/QtTest>

using Kavri::DocumentLife;

namespace {

// Not QStringLiteral: moc cannot read raw strings inside macro arguments.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

const QUrl Page(QStringLiteral("qrc:/page.html"));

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
    void refusedDocumentGetsNothing();
    void heldPushesFollowTheDocument_data();
    void heldPushesFollowTheDocument();
    void watcherSettlesOnContact();
};

void TestPageAccess::refusedDocumentGetsNothing()
{
    WebEventDispatch dispatch(nullptr);
    auto *echo = new KavriTest::EchoModule;
    dispatch.addEventModule(echo, Kavri::Ownership::ViewOwns);
    SystemEventCounter receiver;
    QObject::connect(&dispatch, SIGNAL(kavriSystemEvent(const std::string&, json&)), &receiver,
                     SLOT(onMessage(const std::string&, json&)));
    QSignalSpy pushes(&dispatch, &WebEventDispatch::signalToWeb);

    dispatch.documents().begin(Page, false);
    QCOMPARE(dispatch.msgToQt(text("{\"module\":\"echo\",\"data\":1}")),
             text("{\"code\":\"origin-not-allowed\",\"error\":\"origin not allowed\"}"));
    // Refused before the text is even read.
    QCOMPARE(dispatch.msgToQt(QStringLiteral("not json")), text("{\"code\":\"origin-not-allowed\",\"error\":\"origin not allowed\"}"));
    QVERIFY(!dispatch.sysmsgToQt(text("{\"event\":\"x\"}")));
    QCOMPARE(receiver.calls, 0);
    // Its client learns at once that it gets nothing.
    QCOMPARE(dispatch.bridgeVersion(), 0);
    echo->send("tick");

    // The host's own registration still works, and an allowed document gets all.
    KavriTest::EchoModule late("late");
    dispatch.addEventModule(&late, Kavri::Ownership::HostOwns);
    dispatch.documents().begin(Page, true);
    QCOMPARE(dispatch.bridgeVersion(), 2);
    QCOMPARE(dispatch.msgToQt(text("{\"module\":\"late\",\"data\":2}")), text("{\"data\":2}"));
    QVERIFY(dispatch.sysmsgToQt(text("{\"event\":\"x\"}")));
    QCOMPARE(receiver.calls, 1);
    QCOMPARE(pushes.count(), 0);
}

void TestPageAccess::heldPushesFollowTheDocument_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("delivered");
    QTest::newRow("navigation replaced nothing: in order") << "stays" << QStringList({"a", "b", "c"});
    QTest::newRow("next document: none of the old one's") << "next" << QStringList();
    QTest::newRow("judged refused: dropped") << "refused" << QStringList();
}

void TestPageAccess::heldPushesFollowTheDocument()
{
    QFETCH(QString, outcome);
    QFETCH(QStringList, delivered);
    WebEventDispatch dispatch(nullptr);
    DocumentLife &life = dispatch.documents();
    QStringList seen;
    connect(&dispatch, &WebEventDispatch::signalToWeb, this, [&seen](const QString &text) { seen << text; });

    life.setHeld(true);
    dispatch.pushToPage(QStringLiteral("a"));
    WebEventDispatch::emitToAll(QStringLiteral("b"));
    dispatch.pushToPage(QStringLiteral("c"));
    QVERIFY(seen.isEmpty());
    if (outcome == QLatin1String("next"))
        life.begin(Page, true);
    else if (outcome == QLatin1String("refused"))
        life.judge(false);
    life.setHeld(false);
    QCOMPARE(seen, delivered);
    // Nothing stays behind for a later document.
    life.setHeld(true);
    life.begin(Page, true);
    QCOMPARE(seen, delivered);
    QCOMPARE(dispatch.outbox().heldCount(), std::size_t(0));
}

void TestPageAccess::watcherSettlesOnContact()
{
    WebEventDispatch dispatch(nullptr);
    DocumentLife &life = dispatch.documents();
    dispatch.addEventModule(new KavriTest::EchoModule, Kavri::Ownership::ViewOwns);
    QStringList seen;
    connect(&dispatch, &WebEventDispatch::signalToWeb, this, [&seen](const QString &text) { seen << text; });
    QList<DocumentLife::Contact> contacts;
    life.setWatcher([&](DocumentLife::Contact kind) { contacts << kind; });

    life.setHeld(true);
    // A request is answered by the current document's verdict; a push waits,
    // and is shown to the watcher only when it asks for deliveries.
    QCOMPARE(dispatch.msgToQt(text("{\"module\":\"echo\",\"data\":1}")), text("{\"data\":1}"));
    dispatch.pushToPage(QStringLiteral("p"));
    life.setWatchDeliveries(true);
    dispatch.pushToPage(QStringLiteral("q"));
    QVERIFY(seen.isEmpty());
    QCOMPARE(contacts, (QList<DocumentLife::Contact>{DocumentLife::Contact::Message, DocumentLife::Contact::Delivery}));

    // The watcher may settle in passing: the push goes out at once, behind the held ones.
    life.setWatcher([&life](DocumentLife::Contact) { life.setHeld(false); });
    dispatch.pushToPage(QStringLiteral("r"));
    QCOMPARE(seen, QStringList({"p", "q", "r"}));
    // A new document begun on a contact gets none of the old one's pushes.
    life.setWatcher([&life](DocumentLife::Contact kind) {
        if (kind == DocumentLife::Contact::ClientStart)
            life.begin(Page, true);
    });
    life.setHeld(true);
    dispatch.pushToPage(QStringLiteral("old"));
    QCOMPARE(dispatch.bridgeVersion(), 2);
    dispatch.pushToPage(QStringLiteral("new"));
    QCOMPARE(seen, QStringList({"p", "q", "r", "new"}));
}

QTEST_GUILESS_MAIN(TestPageAccess)

#include "tst_pageaccess.moc"
