// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Streams of pushes, at the dispatcher and without a web engine: how pushes
// of one turn gather into one transport message, and that gathering loses,
// reorders or misdirects none of them, beside replies, deferred answers, a
// document change and pushes from threads.
#include <kavri/deferredreply.h>

#include "bridge/pushbatch.h"
#include "bridge/pushpace.h"
#include "bridge/webeventdispatch.h"

#include "kavritest.h"
#include "pushtexts.h"
#include "testmodules.h"

#include <QtTest/QSignalSpy>

#include <memory>
#include <thread>
#include <vector>

using KavriTest::ScriptedModule;

namespace {

const QUrl App(QStringLiteral("https://app.example/index.html"));

QString request(const char *module, const char *event = "e")
{
    return QString::fromStdString(json{{"module", module}, {"event", event}}.dump());
}

// A push envelope of exactly units UTF-16 units, numbered n.
QString pushOf(int n, int units)
{
    const QString head = QStringLiteral("{\"n\":%1,\"p\":\"").arg(n);
    return head + QString(std::max(0, units - int(head.size()) - 2), QLatin1Char('x')) + QStringLiteral("\"}");
}

int numberOf(const QString &push)
{
    return int(json::parse(push.toStdString())["n"].get<int>());
}

// What left the dispatcher, in order: "push:<text>" for each push (a batch
// unpacked), "answer:<text>" for each deferred answer, "reply:<text>" once
// a slot returned.
class Recorder
{
public:
    explicit Recorder(WebEventDispatch *dispatcher)
    {
        QObject::connect(dispatcher, &WebEventDispatch::signalToWeb, [this](const QString &text) {
            ++messages;
            for (const QString &push : KavriTest::unpackPushes(text))
                seen << QStringLiteral("push:") + push;
        });
        QObject::connect(dispatcher, &WebEventDispatch::replyToWeb,
                         [this](const QString &text) { seen << QStringLiteral("answer:") + text; });
    }
    void reply(const QString &text) { seen << QStringLiteral("reply:") + text; }

    QStringList seen;
    int messages = 0;
};

QString pushText(const char *event, int n)
{
    return QStringLiteral("push:") +
           QString::fromStdString(json{{"data", n}, {"event", event}, {"module", "m"}}.dump());
}

} // namespace

class TestPushStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void batchHoldsWhatFits_data();
    void batchHoldsWhatFits();
    void courierRestsLongerWhenItWakesLate_data();
    void courierRestsLongerWhenItWakesLate();
    void oneTurnIsOneMessage();
    void pushesAndRepliesKeepTheirOrder();
    void batchDoesNotCrossADocumentChange_data();
    void batchDoesNotCrossADocumentChange();
    void heldBatchWaitsInOrder();
    void threadStreamsArriveWholeAndInOrder();
    void modulesDeletedWithPushesWaiting();

private:
    std::unique_ptr<WebEventDispatch> dispatcher;
    ScriptedModule *module = nullptr;
    std::vector<DeferredReply> taken;
};

void TestPushStream::init()
{
    dispatcher = std::make_unique<WebEventDispatch>(nullptr);
    dispatcher->documents().begin(App, true);
    module = new ScriptedModule("m");
    dispatcher->addEventModule(module, Kavri::Ownership::ViewOwns);
}

void TestPushStream::cleanup()
{
    taken.clear();
    dispatcher.reset();
}

void TestPushStream::batchHoldsWhatFits_data()
{
    constexpr int Max = Kavri::PushBatch::MaxUnits;
    QTest::addColumn<QList<int>>("sizes");
    // Pushes per message, in order; a message of one is the push itself.
    QTest::addColumn<QList<int>>("messages");
    QTest::newRow("one: itself") << QList<int>{100} << QList<int>{1};
    QTest::newRow("small ones gather") << QList<int>{100, 100, 100} << QList<int>{3};
    // Two texts, a comma and two brackets.
    QTest::newRow("exactly full") << QList<int>{Max / 2, Max / 2 - 3} << QList<int>{2};
    QTest::newRow("one unit over: the batch leaves first") << QList<int>{Max / 2, Max / 2 - 2} << QList<int>{1, 1};
    QTest::newRow("third does not fit") << QList<int>{Max / 3, Max / 3, Max / 3} << QList<int>{2, 1};
    QTest::newRow("largest that may share one") << QList<int>{Max - 2} << QList<int>{1};
    QTest::newRow("too large: alone, between batches")
        << QList<int>{100, 100, Max - 1, 100, 100} << QList<int>{2, 1, 2};
    QTest::newRow("too large first") << QList<int>{Max * 2, 100} << QList<int>{1, 1};
}

void TestPushStream::batchHoldsWhatFits()
{
    QFETCH(QList<int>, sizes);
    QFETCH(QList<int>, messages);
    Kavri::PushBatch batch;
    QStringList out;
    for (int i = 0; i < sizes.size(); ++i)
        out << batch.add(pushOf(i, sizes.at(i)));
    if (!batch.isEmpty())
        out << batch.take();
    QVERIFY(batch.isEmpty());

    QList<int> counts;
    int next = 0;
    for (const QString &message : out) {
        const QStringList pushes = KavriTest::unpackPushes(message);
        counts << pushes.size();
        // Bounded, unless it is one push too large to share.
        if (pushes.size() > 1)
            QVERIFY2(message.size() <= Kavri::PushBatch::MaxUnits, qPrintable(QString::number(message.size())));
        for (const QString &push : pushes)
            QCOMPARE(numberOf(push), next++);
    }
    QCOMPARE(counts, messages);
    QCOMPARE(next, sizes.size());
    // A lone push leaves as it was given.
    if (out.size() == 1 && sizes.size() == 1)
        QCOMPARE(out.first(), pushOf(0, sizes.first()));
}

void TestPushStream::courierRestsLongerWhenItWakesLate_data()
{
    using Kavri::PushPace;
    QTest::addColumn<int>("rest");
    QTest::addColumn<qint64>("took");
    QTest::addColumn<int>("next");
    QTest::newRow("on time: shorter") << 8 << qint64(8) << 4;
    QTest::newRow("timer slack is on time") << 1 << qint64(3) << PushPace::MinRestMs;
    QTest::newRow("never below the least") << PushPace::MinRestMs << qint64(0) << PushPace::MinRestMs;
    QTest::newRow("twice as late: at least doubles") << 4 << qint64(10) << 10;
    QTest::newRow("much later: as long as it waited") << 1 << qint64(30) << 30;
    QTest::newRow("late: as long as it waited") << 10 << qint64(22) << 22;
    QTest::newRow("never above the most") << 32 << qint64(900) << PushPace::MaxRestMs;
    QTest::newRow("at the most, still late") << PushPace::MaxRestMs << qint64(500) << PushPace::MaxRestMs;
}

void TestPushStream::courierRestsLongerWhenItWakesLate()
{
    QFETCH(int, rest);
    QFETCH(qint64, took);
    QFETCH(int, next);
    QCOMPARE(Kavri::PushPace::nextRest(rest, took), next);
}

void TestPushStream::oneTurnIsOneMessage()
{
    Recorder recorder(dispatcher.get());
    const int count = 2000;
    for (int i = 0; i < count; ++i)
        module->send("tick", i);
    // The turn's first push left at once, and each batch once full; the
    // last one waits for the turn to end.
    QCOMPARE(recorder.seen.first(), pushText("tick", 0));
    QVERIFY(recorder.seen.size() < count);
    QTRY_COMPARE(recorder.seen.size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(recorder.seen.at(i), pushText("tick", i));
    // 2000 small pushes fill few batches: far fewer messages than pushes.
    QVERIFY2(recorder.messages <= 1 + count * 40 / Kavri::PushBatch::MaxUnits + 1,
             qPrintable(QString::number(recorder.messages)));

    // The next turn's lone push leaves at once again.
    module->send("tick", count);
    QCOMPARE(recorder.seen.size(), count + 1);
}

void TestPushStream::pushesAndRepliesKeepTheirOrder()
{
    Recorder recorder(dispatcher.get());
    module->handler = [this](const std::string &event, json &envelope) {
        if (event == "later") {
            module->send("before-deferral", 0);
            taken.push_back(DeferredReply::take(envelope));
            return true;
        }
        for (int i = 0; i < 3; ++i)
            module->send("during", i);
        envelope["response"] = "done";
        return true;
    };
    // Pushes sent in the same turn before the request: they leave before its reply.
    module->send("before", 0);
    module->send("before", 1);
    recorder.reply(dispatcher->msgToQt(request("m")));
    module->send("after", 0);
    recorder.reply(dispatcher->msgToQt(request("m", "later")));
    // A deferred answer overtakes no push sent before it, and none after it overtakes it.
    module->send("before-answer", 0);
    taken.at(0).answer(7);
    module->send("after-answer", 0);
    QTRY_COMPARE(recorder.seen.size(), 12);
    QCOMPARE(recorder.seen, (QStringList{pushText("before", 0), pushText("before", 1), pushText("during", 0),
                                         pushText("during", 1), pushText("during", 2),
                                         QStringLiteral("reply:{\"data\":\"done\"}"), pushText("after", 0),
                                         pushText("before-deferral", 0), QStringLiteral("reply:{\"deferred\":1}"),
                                         pushText("before-answer", 0),
                                         QStringLiteral("answer:{\"data\":7,\"deferred\":1}"),
                                         pushText("after-answer", 0)}));
}

void TestPushStream::batchDoesNotCrossADocumentChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("next document") << "begin";
    QTest::newRow("renderer gone") << "end";
    QTest::newRow("document refused") << "refuse";
}

void TestPushStream::batchDoesNotCrossADocumentChange()
{
    QFETCH(QString, change);
    Kavri::DocumentLife &life = dispatcher->documents();
    Recorder recorder(dispatcher.get());
    module->send("old", 0);
    module->send("old", 1);
    module->send("old", 2);
    if (change == QLatin1String("begin"))
        life.begin(App, true);
    else if (change == QLatin1String("end"))
        life.end(true);
    else
        life.judge(false);
    module->send("new", 0);
    QTest::qWait(20);
    // The gathered ones were for the document that went: never sent to the next.
    QStringList expected{pushText("old", 0)};
    if (change == QLatin1String("begin"))
        expected << pushText("new", 0);
    QCOMPARE(recorder.seen, expected);
}

void TestPushStream::heldBatchWaitsInOrder()
{
    Kavri::DocumentLife &life = dispatcher->documents();
    Recorder recorder(dispatcher.get());
    module->send("p", 0);
    module->send("p", 1);
    module->send("p", 2);
    // A navigation is under way: what was gathered waits with what comes after.
    life.setHeld(true);
    module->send("p", 3);
    QTest::qWait(20);
    QCOMPARE(recorder.seen, QStringList{pushText("p", 0)});
    life.setHeld(false);
    QTRY_COMPARE(recorder.seen.size(), 4);
    QCOMPARE(recorder.seen, (QStringList{pushText("p", 0), pushText("p", 1), pushText("p", 2), pushText("p", 3)}));
}

void TestPushStream::threadStreamsArriveWholeAndInOrder()
{
    Recorder recorder(dispatcher.get());
    // Each thread's pushes, and its deferred reply's, arrive in the order it sent them.
    module->handler = [this](const std::string &, json &envelope) {
        taken.push_back(DeferredReply::take(envelope));
        return true;
    };
    QCOMPARE(dispatcher->msgToQt(request("m")), QStringLiteral("{\"deferred\":1}"));
    const int threads = 8;
    const int each = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([this, t] {
            for (int i = 0; i < each; ++i)
                module->send("t" + std::to_string(t), i);
        });
    }
    DeferredReply &reply = taken.at(0);
    std::thread answering([&reply] {
        reply.send("progress", 1);
        reply.answer(2);
    });
    for (std::thread &worker : workers)
        worker.join();
    answering.join();
    QTRY_COMPARE(recorder.seen.size(), threads * each + 2);
    std::vector<int> next(threads, 0);
    int progressAt = -1;
    int answerAt = -1;
    for (int k = 0; k < recorder.seen.size(); ++k) {
        const QString &entry = recorder.seen.at(k);
        if (entry.startsWith(QLatin1String("answer:"))) {
            answerAt = k;
            continue;
        }
        const json push = json::parse(entry.mid(5).toStdString());
        if (push["event"] == "progress") {
            progressAt = k;
            continue;
        }
        const int t = std::stoi(push["event"].get<std::string>().substr(1));
        QCOMPARE(push["data"].get<int>(), next[t]++);
    }
    QCOMPARE(next, std::vector<int>(threads, each));
    QVERIFY(progressAt >= 0 && answerAt > progressAt);
    QCOMPARE(dispatcher->outbox().droppedCount(), quint64(0));
}

void TestPushStream::modulesDeletedWithPushesWaiting()
{
    Recorder recorder(dispatcher.get());
    std::vector<ScriptedModule *> modules;
    for (int i = 0; i < 100; ++i) {
        modules.push_back(new ScriptedModule("gone" + std::to_string(i)));
        dispatcher->addEventModule(modules.back(), Kavri::Ownership::HostOwns);
    }
    std::thread sender([&modules] {
        for (ScriptedModule *m : modules)
            m->send("late");
    });
    sender.join();
    sender = std::thread([this] { module->send("kept"); });
    sender.join();
    // Destroyed before their pushes are delivered: those are dropped, the survivor's is not.
    for (ScriptedModule *m : modules)
        delete m;
    QTRY_COMPARE(recorder.seen.size(), 1);
    QCOMPARE(recorder.seen.first(), QStringLiteral("push:{\"event\":\"kept\",\"module\":\"m\"}"));
    QTest::qWait(20);
    QCOMPARE(recorder.seen.size(), 1);
}

KAVRI_TEST_MAIN(TestPushStream)
#include "tst_pushstream.moc"
