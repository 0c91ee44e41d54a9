// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// What belongs to a document, at the dispatcher and without a web engine, so
// that the sanitizer build runs it too: deferred answers, jobs that learn
// that nobody waits, the page cancelling, pushes bound to a document, the
// bounds on what waits, and modules limited to origins.
#include <kavri/deferredreply.h>

#include "bridge/sendbudget.h"
#include "bridge/webeventdispatch.h"

#include "kavritest.h"
#include "pushtexts.h"
#include "testmodules.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

#include <memory>
#include <thread>
#include <vector>

using KavriTest::ScriptedModule;

namespace {

const QUrl App(QStringLiteral("https://app.example/index.html"));
const QUrl Other(QStringLiteral("https://other.example/index.html"));

QString request(const char *module, const char *event = "e")
{
    return QString::fromStdString(json{{"module", module}, {"event", event}}.dump());
}

QString text(const json &value)
{
    return QString::fromStdString(value.dump());
}

QStringList texts(const QSignalSpy &spy)
{
    QStringList all;
    for (const QList<QVariant> &args : spy)
        all << args.at(0).toString();
    return all;
}

} // namespace

class TestDocumentLife : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void answersReachOnlyTheDocumentThatAsked_data();
    void answersReachOnlyTheDocumentThatAsked();
    void jobLearnsThatNobodyWaits_data();
    void jobLearnsThatNobodyWaits();
    void cancelReplies_data();
    void cancelReplies();
    void replySendReachesItsDocumentOnly();
    void heldTextsAreBounded();
    void pushesFromThreadsAreBounded();
    void modulesLimitedToOrigins_data();
    void modulesLimitedToOrigins();

private:
    std::unique_ptr<WebEventDispatch> dispatcher;
    ScriptedModule *module = nullptr;
    std::vector<DeferredReply> taken;
};

void TestDocumentLife::init()
{
    dispatcher = std::make_unique<WebEventDispatch>(nullptr);
    dispatcher->documents().begin(App, true);
    module = new ScriptedModule("slow");
    module->handler = [this](const std::string &, json &envelope) {
        taken.push_back(DeferredReply::take(envelope));
        return true;
    };
    dispatcher->addEventModule(module, Kavri::Ownership::ViewOwns);
}

void TestDocumentLife::cleanup()
{
    taken.clear();
    dispatcher.reset();
}

void TestDocumentLife::answersReachOnlyTheDocumentThatAsked_data()
{
    QTest::addColumn<QString>("when");
    // The module's call runs a modal loop in which the document goes.
    QTest::newRow("document went during the call") << "during";
    QTest::newRow("document went before the answer") << "before";
    // The answer waits for a navigation's verdict; the next document commits.
    QTest::newRow("answer held, then the next document") << "held";
}

void TestDocumentLife::answersReachOnlyTheDocumentThatAsked()
{
    QFETCH(QString, when);
    Kavri::DocumentLife &life = dispatcher->documents();
    QSignalSpy answers(dispatcher.get(), &WebEventDispatch::replyToWeb);
    if (when == QLatin1String("during")) {
        module->handler = [this, &life](const std::string &, json &envelope) {
            taken.push_back(DeferredReply::take(envelope));
            if (taken.size() == 1)
                life.begin(App, true);
            return true;
        };
    }
    QCOMPARE(dispatcher->msgToQt(request("slow")), QStringLiteral("{\"deferred\":1}"));
    QCOMPARE(taken.size(), std::size_t(1));
    if (when == QLatin1String("before")) {
        life.begin(App, true);
    } else if (when == QLatin1String("held")) {
        life.setHeld(true);
        taken[0].answer("old");
        QCOMPARE(answers.size(), 0);
        life.begin(App, true);
    }
    QVERIFY(!taken[0].isWaiting());
    taken[0].answer("old");
    QCOMPARE(answers.size(), 0);

    // The new document's own request is answered as usual.
    QCOMPARE(dispatcher->msgToQt(request("slow")), QStringLiteral("{\"deferred\":2}"));
    QVERIFY(taken[1].isWaiting());
    taken[1].answer("new");
    QCOMPARE(texts(answers), QStringList{QStringLiteral("{\"data\":\"new\",\"deferred\":2}")});
    QCOMPARE(dispatcher->replies().openCount(), std::size_t(0));
}

void TestDocumentLife::jobLearnsThatNobodyWaits_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the page cancels") << "cancel";
    QTest::newRow("the document goes") << "next";
    QTest::newRow("the renderer dies") << "crash";
    QTest::newRow("the view goes") << "destroyed";
}

void TestDocumentLife::jobLearnsThatNobodyWaits()
{
    QFETCH(QString, how);
    QCOMPARE(dispatcher->msgToQt(request("slow")), QStringLiteral("{\"deferred\":1}"));
    DeferredReply &reply = taken.at(0);
    QVERIFY(reply.isWaiting());
    QObject job;
    int stopped = 0;
    reply.whenNotWaiting(&job, [&stopped] { ++stopped; });
    // Told from the event loop, not from inside the page's call.
    if (how == QLatin1String("cancel"))
        QCOMPARE(dispatcher->msgToQt(QStringLiteral("{\"cancel\":1}")), QStringLiteral("{\"data\":true}"));
    else if (how == QLatin1String("next"))
        dispatcher->documents().begin(App, true);
    else if (how == QLatin1String("crash"))
        dispatcher->documents().end(true);
    else
        dispatcher.reset();
    QCOMPARE(stopped, 0);
    QVERIFY(!reply.isWaiting());
    QVERIFY(reply.isPending());
    QTRY_COMPARE(stopped, 1);

    // Asked afterwards: told as well, once; a context that went is never called.
    reply.whenNotWaiting(&job, [&stopped] { ++stopped; });
    {
        QObject gone;
        reply.whenNotWaiting(&gone, [] { QFAIL("called for a destroyed context"); });
    }
    QTRY_COMPARE(stopped, 2);
    QTest::qWait(20);
    QCOMPARE(stopped, 2);
}

void TestDocumentLife::cancelReplies_data()
{
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("stillWaiting");
    QTest::newRow("waiting") << "{\"cancel\":1}" << "{\"data\":true}" << false;
    QTest::newRow("unknown id") << "{\"cancel\":9}" << "{\"data\":false}" << true;
    QTest::newRow("zero") << "{\"cancel\":0}" << "{\"code\":\"bad-cancel\",\"error\":\"bad cancel: expected the number of a deferred request\"}" << true;
    QTest::newRow("negative") << "{\"cancel\":-1}" << "{\"code\":\"bad-cancel\",\"error\":\"bad cancel: expected the number of a deferred request\"}" << true;
    QTest::newRow("string") << "{\"cancel\":\"1\"}" << "{\"code\":\"bad-cancel\",\"error\":\"bad cancel: expected the number of a deferred request\"}" << true;
    QTest::newRow("fraction") << "{\"cancel\":1.5}" << "{\"code\":\"bad-cancel\",\"error\":\"bad cancel: expected the number of a deferred request\"}" << true;
}

void TestDocumentLife::cancelReplies()
{
    QFETCH(QString, cancel);
    QFETCH(QString, reply);
    QFETCH(bool, stillWaiting);
    QSignalSpy answers(dispatcher.get(), &WebEventDispatch::replyToWeb);
    QCOMPARE(dispatcher->msgToQt(request("slow")), QStringLiteral("{\"deferred\":1}"));
    QCOMPARE(dispatcher->msgToQt(cancel), reply);
    QCOMPARE(taken.at(0).isWaiting(), stillWaiting);
    // Cancelled twice: the second time nobody waited.
    if (!stillWaiting)
        QCOMPARE(dispatcher->msgToQt(cancel), QStringLiteral("{\"data\":false}"));
    taken.at(0).answer(1);
    QCOMPARE(answers.size(), stillWaiting ? 1 : 0);
}

void TestDocumentLife::replySendReachesItsDocumentOnly()
{
    QSignalSpy pushes(dispatcher.get(), &WebEventDispatch::signalToWeb);
    QCOMPARE(dispatcher->msgToQt(request("slow")), QStringLiteral("{\"deferred\":1}"));
    DeferredReply &reply = taken.at(0);
    reply.send("progress", json{{"done", 1}});
    // From another thread it arrives through the event loop, in order.
    std::thread worker([&reply] { reply.send("progress", json{{"done", 2}}); });
    worker.join();
    QTRY_COMPARE(pushes.size(), 2);
    QCOMPARE(texts(pushes), (QStringList{text({{"data", {{"done", 1}}}, {"event", "progress"}, {"module", "slow"}}),
                                         text({{"data", {{"done", 2}}}, {"event", "progress"}, {"module", "slow"}})}));

    // Sent from a thread before the document went, handled after: dropped.
    std::thread late([&reply] { reply.send("progress", json{{"done", 3}}); });
    late.join();
    dispatcher->documents().begin(App, true);
    module->send("state");
    reply.send("progress", json{{"done", 4}});
    QTest::qWait(20);
    QCOMPARE(pushes.size(), 3);
    QCOMPARE(pushes.at(2).at(0).toString(), text({{"event", "state"}, {"module", "slow"}}));
}

void TestDocumentLife::heldTextsAreBounded()
{
    Kavri::DocumentLife &life = dispatcher->documents();
    Kavri::Outbox &outbox = dispatcher->outbox();
    QSignalSpy pushes(dispatcher.get(), &WebEventDispatch::signalToWeb);
    QSignalSpy overflowed(&outbox, &Kavri::Outbox::overflowed);
    life.setHeld(true);
    const std::size_t extra = 10;
    for (std::size_t i = 0; i < Kavri::Outbox::MaxHeldTexts + extra; ++i)
        dispatcher->pushToPage(QString::number(i));
    QCOMPARE(outbox.heldCount(), Kavri::Outbox::MaxHeldTexts);
    QCOMPARE(outbox.droppedCount(), quint64(extra));
    // Told once, from the event loop, with the total.
    QCOMPARE(overflowed.size(), 0);
    QTRY_COMPARE(overflowed.size(), 1);
    QCOMPARE(overflowed.at(0).at(0).value<quint64>(), quint64(extra));

    // Bytes count as well: one text as large as the bound finds no room.
    dispatcher->pushToPage(QString(int(Kavri::Outbox::MaxHeldBytes / sizeof(QChar)), QLatin1Char('x')));
    QCOMPARE(outbox.droppedCount(), quint64(extra + 1));

    // Nothing leaves while held, whatever else changes: the rules judging
    // the document again (refused, then admitted) release nothing.
    life.judge(false);
    life.judge(true);
    QCOMPARE(pushes.size(), 0);

    // What was kept leaves in order once the navigation replaced nothing.
    life.setHeld(false);
    QCOMPARE(std::size_t(pushes.size()), Kavri::Outbox::MaxHeldTexts);
    QCOMPARE(pushes.first().at(0).toString(), QStringLiteral("0"));
    QCOMPARE(pushes.last().at(0).toString(), QString::number(Kavri::Outbox::MaxHeldTexts - 1));
}

void TestDocumentLife::pushesFromThreadsAreBounded()
{
    // Counted as they arrive: unpacking every text again at each poll would
    // cost more than the delivery under a sanitizer.
    std::size_t arrived = 0;
    connect(dispatcher.get(), &WebEventDispatch::signalToWeb, this,
            [&arrived](const QString &text) { arrived += std::size_t(KavriTest::unpackPushes(text).size()); });
    // The GUI thread is busy: nothing it has been sent is taken out meanwhile.
    const std::size_t perThread = Kavri::SendBudget::MaxTexts / 4 + 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, perThread] {
            for (std::size_t i = 0; i < perThread; ++i)
                module->send("tick");
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // The courier hands them over in slices, so that the GUI thread stays
    // responsive: slow under a sanitizer.
    QTRY_COMPARE_WITH_TIMEOUT(arrived, Kavri::SendBudget::MaxTexts, 120000);
    QTRY_COMPARE(dispatcher->outbox().droppedCount(), quint64(4 * perThread - Kavri::SendBudget::MaxTexts));
    // The room is given back: the next pushes go through.
    std::thread again([this] { module->send("after"); });
    again.join();
    QTRY_COMPARE(arrived, Kavri::SendBudget::MaxTexts + 1);
}

void TestDocumentLife::modulesLimitedToOrigins_data()
{
    QTest::addColumn<QUrl>("document");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("origin");
    QTest::newRow("listed origin") << App << "{\"data\":\"ok\"}" << App.toString();
    QTest::newRow("other origin: as if absent")
        << Other << R"({"code":"unknown-module","error":"can't find module handler","event":"e","module":"limited"})"
        << QString();
}

void TestDocumentLife::modulesLimitedToOrigins()
{
    QFETCH(QUrl, document);
    QFETCH(QString, reply);
    QFETCH(QString, origin);
    auto *limited = new ScriptedModule("limited");
    QString seen;
    QString seenByMenu;
    limited->handler = [&seen](const std::string &, json &envelope) {
        seen = EventModule::callerOrigin().toString();
        envelope["response"] = "ok";
        return true;
    };
    limited->filler = [&seenByMenu](const json &, QMenu *) { seenByMenu = EventModule::callerOrigin().toString(); };
    dispatcher->addEventModule(limited, Kavri::Ownership::ViewOwns, {QUrl(QStringLiteral("https://app.example/"))});
    dispatcher->documents().begin(document, true);
    QCOMPARE(dispatcher->msgToQt(request("limited")), reply);
    QCOMPARE(seen, origin);
    // A menu is asked for by its document as well.
    dispatcher->msgToQt(request("limited", "context-menu"));
    QCOMPARE(seenByMenu, origin);
    QCOMPARE(dispatcher->msgToQt(request("absent")),
             QStringLiteral(R"({"code":"unknown-module","error":"can't find module handler","event":"e","module":"absent"})"));
    // Outside a call there is no caller.
    QVERIFY(EventModule::callerOrigin().isEmpty());
}

KAVRI_TEST_MAIN(TestDocumentLife)
#include "tst_documentlife.moc"
