// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Deferred replies at the dispatcher, without a web engine, so that the
// sanitizer build runs them too: answers given later on the GUI thread and
// on other threads, dropped, given twice, and given after the dispatcher died.
#include <kavri/deferredreply.h>

#include "bridge/webeventdispatch.h"

#include "kavritest.h"
#include "testmodules.h"

#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using KavriTest::ScriptedModule;

namespace {

// A null data leaves the "data" member out altogether, so request("work") gives
// {"event":"work","module":"slow"}. The module name is fixed to the one that init() registers.
QString request(const char *event, const json &data = nullptr)
{
    json envelope = {{"module", "slow"}, {"event", event}};
    if (!data.is_null())
        envelope["data"] = data;
    return QString::fromStdString(envelope.dump());
}

// Takes the first argument of each recorded signal, in emission order, so that one comparison
// checks content, count and order together.
QStringList texts(const QSignalSpy &spy)
{
    QStringList all;
    for (const QList<QVariant> &args : spy)
        all << args.at(0).toString();
    return all;
}

using Settle = std::function<void(DeferredReply &)>;

} // namespace

// QTest::addColumn and QFETCH carry values through the meta-type system, so a std::function has to
// be declared before it can be a test column.
Q_DECLARE_METATYPE(Settle)

class TestDeferredReply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around every test function and every data row, so each
    // starts with a new dispatcher whose first deferred request is number 1.
    void init();
    void cleanup();

    void answeredOnALaterTurn_data();
    void answeredOnALaterTurn();
    void answeredWithinTheCallIsAPlainReply_data();
    void answeredWithinTheCallIsAPlainReply();
    void onlyTheFirstAnswerCounts();
    void takeGivesNothingOutsideItsCall();
    void otherRequestsAreAnsweredWhileOneWaits();
    void answersFromOtherThreadsArriveOnceAndInOrder();
    void answersAfterTheDispatcherDiedDoNothing();
    void dispatcherDestroyedDuringTheCall();
    void throwingAfterTakeIsAnsweredOnce();

private:
    std::unique_ptr<WebEventDispatch> dispatcher;
    // Not owned here: the dispatcher deletes it, so the pointer dangles once the dispatcher is
    // reset.
    ScriptedModule *module = nullptr;
    // Index follows the order of the take() calls. Elements are moved out or answered in place,
    // and some tests keep them longer than the dispatcher.
    std::vector<DeferredReply> taken;
};

void TestDeferredReply::init()
{
    dispatcher = std::make_unique<WebEventDispatch>(nullptr);
    module = new ScriptedModule("slow");
    // By default the module keeps every reply for the test to answer.
    module->handler = [this](const std::string &, json &envelope) {
        taken.push_back(DeferredReply::take(envelope));
        return true;
    };
    dispatcher->addEventModule(module);
}

// Replies still waiting are dropped while the dispatcher exists. By then the signal spies, which
// are locals of the tests, are gone and record nothing of it.
void TestDeferredReply::cleanup()
{
    taken.clear();
    dispatcher.reset();
}

// Each row settles the reply in one way and gives the exact text expected on replyToWeb. The
// members come out in alphabetical order, so "code" precedes "deferred".
void TestDeferredReply::answeredOnALaterTurn_data()
{
    QTest::addColumn<Settle>("settle");
    QTest::addColumn<QString>("answer");

    QTest::newRow("data") << Settle([](DeferredReply &r) { r.answer({{"n", 1}, {"s", "é"}}); })
                          << R"({"data":{"n":1,"s":"é"},"deferred":1})";
    // False must not be mistaken for absent data: it keeps its "data" member, unlike the row that
    // answers with nothing.
    QTest::newRow("false is data") << Settle([](DeferredReply &r) { r.answer(false); })
                                   << R"({"data":false,"deferred":1})";
    QTest::newRow("nothing") << Settle([](DeferredReply &r) { r.answer(); }) << R"({"deferred":1})";
    QTest::newRow("error") << Settle([](DeferredReply &r) { r.fail({{"code", 7}}); })
                           << R"({"deferred":1,"error":{"code":7}})";
    // A null error is replaced by a standard text, so the answer still carries an "error" member
    // and cannot be read as a success.
    QTest::newRow("null error still fails") << Settle([](DeferredReply &r) { r.fail(nullptr); })
                                            << R"({"deferred":1,"error":"request failed"})";
    // The reply moves into a local that dies at the end of the lambda, so it is the destructor of
    // a pending reply that sends the answer.
    QTest::newRow("dropped") << Settle([](DeferredReply &r) { DeferredReply gone(std::move(r)); })
                             << R"({"code":"request-abandoned","deferred":1,"error":"request abandoned"})";
    QTest::newRow("replaced by another reply")
        << Settle([](DeferredReply &r) { r = DeferredReply(); })
        << R"({"code":"request-abandoned","deferred":1,"error":"request abandoned"})";
    // The byte 0xff never occurs in UTF-8, so writing the JSON fails. The page gets an error
    // answer under the same number instead of waiting on.
    QTest::newRow("data that cannot be written")
        << Settle([](DeferredReply &r) { r.answer(std::string("\xff")); })
        << R"({"code":"bad-reply","deferred":1,"error":"bad reply: a string is not valid UTF-8"})";
}

void TestDeferredReply::answeredOnALaterTurn()
{
    QFETCH(Settle, settle);
    QFETCH(QString, answer);

    // Late answers have their own signal. The second spy shows that they do not also go out as
    // pushes.
    QSignalSpy answers(dispatcher.get(), &WebEventDispatch::replyToWeb);
    QSignalSpy pushes(dispatcher.get(), &WebEventDispatch::signalToWeb);
    // Whatever the module wrote or returned no longer counts once it took the reply.
    module->handler = [this](const std::string &, json &envelope) {
        taken.push_back(DeferredReply::take(envelope));
        envelope["response"] = "ignored";
        return false;
    };
    QCOMPARE(dispatcher->msgToQt(request("work")), QStringLiteral(R"({"deferred":1})"));
    QCOMPARE(taken.size(), std::size_t(1));
    QVERIFY(taken[0].isPending());
    QVERIFY(answers.isEmpty());

    // The zero timer fires only once answers.wait() runs the event loop, after msgToQt() has
    // returned. The captured locals are still alive then, because the wait happens in this
    // function.
    QTimer::singleShot(0, this, [&] { settle(taken[0]); });
    QVERIFY(answers.wait(5000));
    QVERIFY(!taken[0].isPending());
    QCOMPARE(texts(answers), QStringList(answer));
    QVERIFY(pushes.isEmpty());
}

// The same ways of settling as for late answers, but the expected texts have no "deferred" number,
// because the result is returned by msgToQt() itself.
void TestDeferredReply::answeredWithinTheCallIsAPlainReply_data()
{
    QTest::addColumn<Settle>("settle");
    QTest::addColumn<QString>("reply");

    QTest::newRow("data") << Settle([](DeferredReply &r) { r.answer(5); }) << R"({"data":5})";
    QTest::newRow("nothing") << Settle([](DeferredReply &r) { r.answer(); }) << "{}";
    QTest::newRow("error") << Settle([](DeferredReply &r) { r.fail("busy"); }) << R"({"error":"busy"})";
    QTest::newRow("dropped") << Settle([](DeferredReply &r) { DeferredReply gone(std::move(r)); })
                             << R"({"code":"request-abandoned","error":"request abandoned"})";
    // The join makes sure the answer was given, and the wait then runs the event loop inside the
    // handler. The answer from the thread is thus delivered before the call ends and becomes its
    // plain reply.
    QTest::newRow("from a thread, while the call runs a nested loop")
        << Settle([](DeferredReply &r) {
               std::thread([reply = std::move(r)]() mutable { reply.answer("late"); }).join();
               QTest::qWait(20);
           })
        << R"({"data":"late"})";
}

void TestDeferredReply::answeredWithinTheCallIsAPlainReply()
{
    QFETCH(Settle, settle);
    QFETCH(QString, reply);

    QSignalSpy answers(dispatcher.get(), &WebEventDispatch::replyToWeb);
    module->handler = [&](const std::string &, json &envelope) {
        DeferredReply r = DeferredReply::take(envelope);
        settle(r);
        return true;
    };
    QCOMPARE(dispatcher->msgToQt(request("quick")), reply);
    // Gives a queued second answer time to show up before the spy is checked.
    QTest::qWait(20);
    QVERIFY(answers.isEmpty());
}

void TestDeferredReply::onlyTheFirstAnswerCounts()
{
    QSignalSpy answers(dispatcher.get(), &WebEventDispatch::replyToWeb);
    QCOMPARE(dispatcher->msgToQt(request("a")), QStringLiteral(R"({"deferred":1})"));
    QCOMPARE(dispatcher->msgToQt(request("b")), QStringLiteral(R"({"deferred":2})"));

    taken[0].answer(1);
    taken[0].answer(2);
    taken[0].fail("no");
    // Moved from: the new owner answers, the old one is empty.
    DeferredReply second = std::move(taken[1]);
    // Moving transfers the request, so the source stops being pending and its later answer must
    // have no effect.
    QVERIFY(!taken[1].isPending());
    taken[1].answer("from the empty one");
    second.fail("first");
    second.answer("second");
    // Overwriting a reply that was already answered must not add a "request abandoned" answer, as
    // overwriting a pending one does.
    second = DeferredReply();
    QTest::qWait(20);
    QCOMPARE(texts(answers), QStringList({QStringLiteral(R"({"data":1,"deferred":1})"),
                                          QStringLiteral(R"({"deferred":2,"error":"first"})")}));
}

void TestDeferredReply::takeGivesNothingOutsideItsCall()
{
    json copy;
    module->handler = [&](const std::string &, json &envelope) {
        copy = envelope;
        // The copy has equal content but is not the envelope of the running call, so taking from
        // it yields an empty reply.
        taken.push_back(DeferredReply::take(copy));
        taken.push_back(DeferredReply::take(envelope));
        taken.push_back(DeferredReply::take(envelope));
        envelope["response"] = "plain";
        return true;
    };
    // Only the second take counts: the request is deferred.
    QCOMPARE(dispatcher->msgToQt(request("x")), QStringLiteral(R"({"deferred":1})"));
    QCOMPARE(taken.size(), std::size_t(3));
    QVERIFY(!taken[0].isPending());
    QVERIFY(taken[1].isPending());
    QVERIFY(!taken[2].isPending());

    json outside = {{"module", "slow"}};
    QVERIFY(!DeferredReply::take(outside).isPending());

    // Taken from another thread, even from the very envelope in progress.
    taken.clear();
    module->handler = [&](const std::string &, json &envelope) {
        // The handler blocks in join(), so the call is still in progress during the take and the
        // vector is not touched by two threads at once. Only the calling thread differs from a
        // normal take.
        std::thread([&] { taken.push_back(DeferredReply::take(envelope)); }).join();
        envelope["response"] = "plain";
        return true;
    };
    // Nothing was taken, so the handler's "response" counts again and goes out as ordinary data.
    QCOMPARE(dispatcher->msgToQt(request("x")), QStringLiteral(R"({"data":"plain"})"));
    QVERIFY(!taken.at(0).isPending());
}

void TestDeferredReply::otherRequestsAreAnsweredWhileOneWaits()
{
    QSignalSpy answers(dispatcher.get(), &WebEventDispatch::replyToWeb);
    // Registered without an ownership argument, as in init(), so the dispatcher deletes it.
    auto *echo = new ScriptedModule("echo");
    echo->handler = [](const std::string &, json &envelope) {
        envelope["response"] = envelope["data"];
        return true;
    };
    dispatcher->addEventModule(echo);

    QCOMPARE(dispatcher->msgToQt(request("work")), QStringLiteral(R"({"deferred":1})"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"echo","data":%1})").arg(i)),
                 QStringLiteral(R"({"data":%1})").arg(i));
    // Only deferred requests use up a number: after three echo calls this one is 2, not 5.
    QCOMPARE(dispatcher->msgToQt(request("work")), QStringLiteral(R"({"deferred":2})"));
    taken[1].answer("second first");
    taken[0].answer("first last");
    // Answers given on the GUI thread are emitted at once, in the order given rather than the
    // order asked, so no event loop is needed before this check.
    QCOMPARE(texts(answers), QStringList({QStringLiteral(R"({"data":"second first","deferred":2})"),
                                          QStringLiteral(R"({"data":"first last","deferred":1})")}));
}

void TestDeferredReply::answersFromOtherThreadsArriveOnceAndInOrder()
{
    constexpr int Threads = 4;
    constexpr int PerThread = 200;
    QSignalSpy answers(dispatcher.get(), &WebEventDispatch::replyToWeb);
    // The replies are numbered from 1, so taken[i] belongs to request i + 1. The later check
    // relies on this.
    for (int i = 0; i < Threads * PerThread; ++i)
        dispatcher->msgToQt(request("work"));
    QCOMPARE(taken.size(), std::size_t(Threads * PerThread));

    // Thread t answers replies t, t + Threads, ... in that order, each twice.
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        std::vector<DeferredReply> mine;
        for (int i = t; i < Threads * PerThread; i += Threads)
            mine.push_back(std::move(taken[i]));
        // The lambda owns its replies and must be mutable, since the loop binds them as non-const
        // references.
        workers.emplace_back([t, mine = std::move(mine)]() mutable {
            for (DeferredReply &reply : mine) {
                reply.answer(t);
                reply.answer(-1);
            }
        });
    }
    // All workers finish before the GUI thread runs its event loop again, so the answers pile up
    // and are delivered afterwards.
    for (std::thread &worker : workers)
        worker.join();
    QTRY_COMPARE(answers.size(), Threads * PerThread);
    QTest::qWait(20);
    // Compared again after a pause, because the first comparison stops as soon as the count is
    // reached and would miss surplus answers.
    QCOMPARE(answers.size(), Threads * PerThread);

    std::vector<quint64> lastId(Threads, 0);
    for (const QString &text : texts(answers)) {
        const json answer = json::parse(text.toStdString());
        const int t = answer["data"].get<int>();
        QVERIFY(t >= 0 && t < Threads);
        const quint64 id = answer["deferred"].get<quint64>();
        // Undoes the distribution over the threads: number 6 is taken[5], and 5 % 4 gives thread
        // 1.
        QCOMPARE(int((id - 1) % Threads), t);
        // Strictly rising numbers per thread rule out repeats as well as reordering. The start
        // value 0 lies below the first number, 1.
        QVERIFY2(id > lastId[t], "answers from one thread arrived out of order");
        lastId[t] = id;
    }
}

void TestDeferredReply::answersAfterTheDispatcherDiedDoNothing()
{
    for (int i = 0; i < 4; ++i)
        dispatcher->msgToQt(request("work"));
    // A QPointer becomes null when its object is destroyed, which shows that the module went with
    // its dispatcher.
    QPointer<ScriptedModule> owned = module;
    dispatcher.reset();
    QVERIFY(!owned);

    taken[0].answer("on the GUI thread");
    std::thread([&] {
        taken[1].answer("on another thread");
        taken[2].fail("failed there");
        // Dropping a pending reply on another thread goes through the destructor, which must also
        // cope with a dispatcher that is gone.
        DeferredReply dropped = std::move(taken[3]);
    }).join();
    QCoreApplication::processEvents();
    for (const DeferredReply &reply : taken)
        QVERIFY(!reply.isPending());
}

void TestDeferredReply::dispatcherDestroyedDuringTheCall()
{
    // The host's own module, so that it outlives its dispatcher.
    const auto host = std::make_unique<ScriptedModule>("host");
    dispatcher->addEventModule(host.get(), Kavri::Ownership::HostOwns);
    // The handler empties the unique_ptr in the middle of the call, so the call is made through a
    // plain pointer. It dangles once msgToQt() returns and must not be used again.
    WebEventDispatch *raw = dispatcher.get();
    host->handler = [this](const std::string &, json &envelope) {
        taken.push_back(DeferredReply::take(envelope));
        // Posted while the dispatcher still lives, delivered after it died.
        std::thread([this] { taken.back().answer("posted"); }).join();
        dispatcher.reset();
        // The envelope is still there but its dispatcher is not, so this take must yield an empty
        // reply.
        taken.push_back(DeferredReply::take(envelope));
        return true;
    };
    // The posted answer was not delivered during the call, so the page is still told that the
    // request is deferred.
    QCOMPARE(raw->msgToQt(QStringLiteral(R"({"module":"host"})")), QStringLiteral(R"({"deferred":1})"));
    QCoreApplication::processEvents();
    QVERIFY(!dispatcher);
    QCOMPARE(taken.size(), std::size_t(2));
    QVERIFY(!taken.back().isPending());
}

void TestDeferredReply::throwingAfterTakeIsAnsweredOnce()
{
    QSignalSpy answers(dispatcher.get(), &WebEventDispatch::replyToWeb);
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not convert to a handler returning bool.
    module->handler = [this](const std::string &, json &envelope) -> bool {
        taken.push_back(DeferredReply::take(envelope));
        throw std::runtime_error("broken");
    };
    // The exception overrides the deferral: the page gets the failure at once, without a
    // "deferred" number, although the reply lives on in the vector.
    QCOMPARE(dispatcher->msgToQt(request("work")), QStringLiteral(R"({"code":"module-failed","error":"module failed: broken","event":"work","module":"slow"})"));
    // The page already has its answer; a later one has no request to go to.
    taken[0].answer("too late");
    QTest::qWait(20);
    QVERIFY(answers.isEmpty());
}

KAVRI_TEST_MAIN(TestDeferredReply)

#include "tst_deferredreply.moc"
