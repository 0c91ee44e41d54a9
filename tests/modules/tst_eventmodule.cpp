// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/webeventdispatch.h"
#include "modules/systemeventmodule.h"

#include "kavritest.h"
#include "testmodules.h"

#include <kavri/signaleventmodule.h>

#include <QtCore/QThread>
#include <QtTest/QSignalSpy>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using KavriTest::Graveyard;
using KavriTest::ScriptedModule;
using KavriTest::ScriptedShare;

namespace {

// Joins the first argument of each recorded emission with newlines, so one comparison checks the
// number, order and contents of the pushes. Two pushes A and B give "A\nB", and a spy that caught
// nothing gives an empty string. A newline inside a JSON string is written escaped, so it can't be
// mistaken for the separator.
QString texts(const QSignalSpy &spy)
{
    QStringList all;
    for (const QList<QVariant> &emission : spy)
        all << emission.at(0).toString();
    return all.join(QLatin1Char('\n'));
}

// A share for the fan-out tables; its behaviour is one letter:
// R responds with its label and accepts, S accepts silently, D declines,
// W responds with its label and still declines, E writes an error and declines.
ScriptedShare *scriptedShare(QChar behaviour, const std::string &label, QStringList *calls)
{
    // Returned without an owner: the module or share it is attached to decides its lifetime. The
    // list behind calls must live for as long as the share can still be asked.
    auto *share = new ScriptedShare;
    share->handler = [behaviour, label, calls](const std::string &, json &p) {
        *calls << QString::fromStdString(label);
        // Writing and accepting are separate: the return value says whether the share took the
        // request, while p keeps what was written either way. D lands in the default branch.
        switch (behaviour.toLatin1()) {
        case 'R':
            p["response"] = label;
            return true;
        case 'S':
            return true;
        case 'W':
            p["response"] = label;
            return false;
        case 'E':
            p["error"] = label + " failed";
            return false;
        default:
            return false;
        }
    };
    return share;
}

// The expected replies below have their keys in alphabetical order, because json keeps object keys
// sorted. They are compared as text, so a change in order or spacing fails a test. Tests that ask
// a module of another name swap "demo" for it in a copy.
const QString ping = QStringLiteral(R"({"module":"demo","event":"ping"})");
const QString noHandler = QStringLiteral(
    R"({"code":"unhandled-event","error":"ping have not any handler","event":"ping","module":"demo"})");
const QString noModule = QStringLiteral(
    "{\"code\":\"unknown-module\",\"error\":\"can't find module handler\",\"event\":\"ping\",\"module\":\"demo\"}");
const QString pong = QStringLiteral(R"({"data":"pong"})");

// The forms a host gives one module: a class of its own or a SignalEventModule.
enum class Form { Derived, Signal };

// Returns a module that no one owns yet, so the caller must register it or delete it. The counter
// behind answered has to outlive the last request.
EventModule *moduleOfForm(Form form, int *answered)
{
    // One lambda serves both forms, since a scripted handler and a receiver of onmessage take the
    // same arguments and return a bool. It holds a pointer to the counter, so its copies count in
    // one place.
    const auto answer = [answered](const std::string &, json &p) {
        ++*answered;
        p["response"] = "pong";
        return true;
    };
    if (form == Form::Derived) {
        auto *module = new ScriptedModule("demo");
        module->handler = answer;
        return module;
    }
    auto *module = new SignalEventModule("demo");
    // The receiver's return value is what the signal hands back to the module, so returning true
    // here accepts the request just as the derived form's handler does.
    QObject::connect(module, &SignalEventModule::onmessage, answer);
    return module;
}

} // namespace

// Lets the data tables hold these enums as column values. The macro has to stand at global scope,
// outside the unnamed namespace that Form comes from.
Q_DECLARE_METATYPE(Form)
Q_DECLARE_METATYPE(Kavri::Ownership)

class TestEventModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs these slots in the order they are declared. A slot ending in _data is not a test
    // itself: it fills the table for the slot named before the suffix, which then runs once for
    // each row.
    void pushEnvelopes_data();
    void pushEnvelopes();
    void sharePushesToItsHoldersPages();
    void invalidUtf8PushesThrow_data();
    void invalidUtf8PushesThrow();
    void broadcastWithoutDispatchers();
    void pushesFromOtherThreads();
    void names();

    void fanOut_data();
    void fanOut();
    void plainSharesCarryShares();
    void shareHeldByTwoModules();
    void shareAttachedTwiceToOneModule();
    void destructionCascadesThroughShares();
    void shareBroadcastsAsEveryone();

    void oneModuleOnTwoViews_data();
    void oneModuleOnTwoViews();
    void viewGoesModuleStays_data();
    void viewGoesModuleStays();
    void deletedModuleLeavesEveryViewAndHolder();
    void shareOwnership_data();
    void shareOwnership();
    void shareGoneDuringFanOutIsSkipped();
    void attachingRefusesLoops_data();
    void attachingRefusesLoops();

    void signalModule_data();
    void signalModule();
    void signalModuleIgnoresContextMenus();
    void systemEventModule();
};

void TestEventModule::pushEnvelopes_data()
{
    QTest::addColumn<bool>("broadcast");
    QTest::addColumn<QByteArray>("moduleName");
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QString>("data"); // a null string: no data at all
    QTest::addColumn<QString>("push");

    // A null string picks the overload without data, and the push then has no "data" key. The text
    // "null" is different: it is parsed to a JSON null, and the push carries "data":null.
    const QString none;
    QTest::newRow("send, event only") << false << QByteArray("demo") << QByteArray("tick") << none
                                      << R"({"event":"tick","module":"demo"})";
    QTest::newRow("send with data") << false << QByteArray("demo") << QByteArray("tick") << "5"
                                    << R"({"data":5,"event":"tick","module":"demo"})";
    QTest::newRow("send with null data") << false << QByteArray("demo") << QByteArray("tick") << "null"
                                         << R"({"data":null,"event":"tick","module":"demo"})";
    // The keys are sorted at each level, not just in the envelope: z before a in the input comes
    // out as a before z, and y before b as b before y.
    QTest::newRow("send sorts nested keys") << false << QByteArray("demo") << QByteArray("tick")
                                            << R"({"z":1,"a":{"y":[],"b":""}})"
                                            << R"({"data":{"a":{"b":"","y":[]},"z":1},"event":"tick","module":"demo"})";
    QTest::newRow("send, empty names") << false << QByteArray() << QByteArray() << none
                                       << R"({"event":"","module":""})";
    QTest::newRow("send, raw UTF-8 and escapes")
        << false << QByteArray("d\xC3\xA9mo") << QByteArray("t\xC3\xA9\n\x01") << none
        << QString::fromUtf8("{\"event\":\"t\xC3\xA9\\n\\u0001\",\"module\":\"d\xC3\xA9mo\"}");
    // A broadcast puts "*" where a send puts the module's name, so the name in this row appears
    // nowhere in the push.
    QTest::newRow("broadcast, event only") << true << QByteArray("demo") << QByteArray("tick") << none
                                           << R"({"event":"tick","module":"*"})";
    QTest::newRow("broadcast with data") << true << QByteArray("demo") << QByteArray("tick") << "[1,\"two\"]"
                                         << R"({"data":[1,"two"],"event":"tick","module":"*"})";
}

void TestEventModule::pushEnvelopes()
{
    QFETCH(bool, broadcast);
    QFETCH(QByteArray, moduleName);
    QFETCH(QByteArray, event);
    QFETCH(QString, data);
    QFETCH(QString, push);

    // Two dispatchers tell the two kinds of push apart: only own has the module, while other has
    // none at all.
    WebEventDispatch other(nullptr);
    WebEventDispatch own(nullptr);
    ScriptedModule module(moduleName.toStdString());
    // The module is on the stack, so the dispatcher must not delete it. It is declared after both
    // dispatchers and therefore goes before them.
    own.addEventModule(&module, Kavri::Ownership::HostOwns);
    QSignalSpy toOther(&other, &WebEventDispatch::signalToWeb);
    QSignalSpy toOwn(&own, &WebEventDispatch::signalToWeb);

    const std::string eventName = event.toStdString();
    if (broadcast) {
        // The overload is chosen by whether the row has data, as passing a null json instead would
        // add "data":null to the push.
        data.isNull() ? module.broadcast(eventName) : module.broadcast(eventName, json::parse(data.toStdString()));
    } else {
        data.isNull() ? module.send(eventName) : module.send(eventName, json::parse(data.toStdString()));
    }

    QCOMPARE(texts(toOwn), push);
    // A broadcast reaches a dispatcher that has no module registered; a send leaves it untouched,
    // which the empty string stands for.
    QCOMPARE(texts(toOther), broadcast ? push : QString());
}

// A share has no page of its own: its pushes reach the page of each module
// holding it, as that module, once per module, from any thread.
void TestEventModule::sharePushesToItsHoldersPages()
{
    WebEventDispatch first(nullptr);
    WebEventDispatch second(nullptr);
    auto *a = new ScriptedModule("a");
    auto *b = new ScriptedModule("b");
    auto *share = new ScriptedShare;
    // Attached twice to a on purpose: the pushes below must still arrive once for a, not once for
    // each attachment.
    a->addShareEventModule(share);
    a->addShareEventModule(share);
    b->addShareEventModule(share);
    // Registered without an ownership argument, the modules belong to their views, and the share
    // belongs to its two holders.
    first.addEventModule(a);
    second.addEventModule(b);
    QSignalSpy toFirst(&first, &WebEventDispatch::signalToWeb);
    QSignalSpy toSecond(&second, &WebEventDispatch::signalToWeb);

    share->send("tick", 1);
    // From the dispatcher's own thread a push arrives before send() returns, so no waiting is
    // needed here. The envelope names the holder, as the share has no name of its own.
    QCOMPARE(texts(toFirst), QStringLiteral(R"({"data":1,"event":"tick","module":"a"})"));
    QCOMPARE(texts(toSecond), QStringLiteral(R"({"data":1,"event":"tick","module":"b"})"));

    toFirst.clear();
    toSecond.clear();
    // join() only ends the sending. The push still has to come through this thread's event loop,
    // which the retrying comparison below keeps running.
    std::thread([share] { share->send("later"); }).join();
    QTRY_COMPARE(texts(toSecond), QStringLiteral(R"({"event":"later","module":"b"})"));
    QCOMPARE(texts(toFirst), QStringLiteral(R"({"event":"later","module":"a"})"));

    // Once b is gone the share reaches a's page only.
    delete b;
    toFirst.clear();
    toSecond.clear();
    // The second view is still there but no longer has a module holding the share, so its spy must
    // stay empty.
    share->send("tock");
    QCOMPARE(texts(toFirst), QStringLiteral(R"({"event":"tock","module":"a"})"));
    QCOMPARE(toSecond.count(), 0);
}

void TestEventModule::invalidUtf8PushesThrow_data()
{
    QTest::addColumn<bool>("broadcast");
    QTest::addColumn<bool>("withData");
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QByteArray>("moduleName");

    // The byte 0xff can't occur anywhere in UTF-8. Each row puts invalid text in one place only,
    // so a failure points at the part that was not checked.
    const QByteArray bad("\xff");
    const QByteArray tick("tick");
    const QByteArray demo("demo");
    QTest::newRow("send, event") << false << false << bad << demo;
    QTest::newRow("send, data") << false << true << tick << demo;
    // A bad module name is tried with send() alone, since a broadcast writes "*" in its place.
    QTest::newRow("send, module name") << false << false << tick << bad;
    QTest::newRow("broadcast, event") << true << false << bad << demo;
    QTest::newRow("broadcast, data") << true << true << tick << demo;
}

void TestEventModule::invalidUtf8PushesThrow()
{
    QFETCH(bool, broadcast);
    QFETCH(bool, withData);
    QFETCH(QByteArray, event);
    QFETCH(QByteArray, moduleName);

    WebEventDispatch dispatcher(nullptr);
    ScriptedModule module(moduleName.toStdString());
    dispatcher.addEventModule(&module, Kavri::Ownership::HostOwns);
    QSignalSpy pushes(&dispatcher, &WebEventDispatch::signalToWeb);
    // 0xc3 opens a two-byte sequence, but 0x28 is a plain bracket and can't continue it, so the
    // text is invalid in the middle. The value itself can be built: the error comes when it is
    // written out.
    const json data = {{"text", "ok \xc3\x28"}};
    const std::string eventName = event.toStdString();

    // Stays 0 if nothing is thrown, so a push that wrongly succeeds fails the comparison with 316,
    // the id json uses for text that is not valid UTF-8.
    int id = 0;
    try {
        if (broadcast)
            withData ? module.broadcast(eventName, data) : module.broadcast(eventName);
        else
            withData ? module.send(eventName, data) : module.send(eventName);
    } catch (const json::type_error &e) {
        id = e.id;
    }
    QCOMPARE(id, 316);
    // The exception has to come before anything is emitted: no page may see half a push.
    QCOMPARE(pushes.count(), 0);
    // After a failed push the module must still work. The row with the bad module name is left
    // out, as its name goes into each send and would throw again.
    if (moduleName == "demo") {
        module.send("next");
        QCOMPARE(texts(pushes), QStringLiteral(R"({"event":"next","module":"demo"})"));
    }
}

void TestEventModule::broadcastWithoutDispatchers()
{
    // The module is on no view throughout. With no dispatcher in existence a broadcast has no one
    // to reach and must simply return.
    ScriptedModule module("demo");
    module.broadcast("tick");
    module.broadcast("tick", 1);

    // Created after two broadcasts, it must see just the third: broadcasts are not kept for
    // dispatchers that come later.
    WebEventDispatch late(nullptr);
    QSignalSpy pushes(&late, &WebEventDispatch::signalToWeb);
    module.broadcast("tick");
    QCOMPARE(texts(pushes), QStringLiteral(R"({"event":"tick","module":"*"})"));
}

void TestEventModule::pushesFromOtherThreads()
{
    constexpr int Threads = 4;
    constexpr int PerThread = 300;
    WebEventDispatch dispatcher(nullptr);
    auto *module = new ScriptedModule("demo");
    dispatcher.addEventModule(module);
    // Holds the last number seen from each thread. Starting at -1 makes 0 the first number
    // expected.
    std::vector<int> last(Threads, -1);
    int received = 0, outOfOrder = 0, offThread = 0;
    // With this as the context the lambda runs in the test's thread, so the counters and last need
    // no lock although four workers push at once.
    connect(&dispatcher, &WebEventDispatch::signalToWeb, this, [&](const QString &text) {
        offThread += QThread::currentThread() != thread();
        const json push = json::parse(text.toStdString());
        // The data is the pair a worker sent, its thread number and its own count: [2,7] is the
        // eighth push of thread 2.
        const int t = push["data"][0], i = push["data"][1];
        // Order is checked within a thread, not between threads. A lost push counts too: if 6
        // follows 4, the number expected was 5.
        outOfOrder += i != last[t] + 1;
        last[t] = i;
        ++received;
    });

    // Each thread alternates sends and broadcasts; one of them also tries
    // a push that cannot be written, which throws there and sends nothing.
    std::vector<std::thread> workers;
    // Each worker has its own element, so writing to it needs no lock. The vector must outlive the
    // workers, which hold it by reference.
    std::vector<int> thrown(Threads, 0);
    for (int t = 0; t < Threads; ++t) {
        // t is captured by value because the loop goes on changing it while the workers run.
        workers.emplace_back([module, t, &thrown] {
            for (int i = 0; i < PerThread; ++i) {
                // Even numbers are sent and odd ones broadcast, in one common sequence, so a
                // broadcast that overtook a send would show up as out of order.
                if (i % 2)
                    module->broadcast("seq", {t, i});
                else
                    module->send("seq", {t, i});
                // With 300 pushes this happens once, at i = 150 in thread 0. The exception has to
                // be caught inside the thread, since one that leaves a thread's function ends the
                // program.
                if (t == 0 && i == PerThread / 2) {
                    try {
                        module->send("\xff");
                    } catch (const json::type_error &) {
                        ++thrown[t];
                    }
                }
            }
        });
    }
    // All the pushes have been sent once the workers are joined, but this thread was blocked
    // meanwhile. QTRY_COMPARE runs the event loop until all 4 * 300 = 1200 have come in; the
    // failed push adds nothing.
    for (std::thread &worker : workers)
        worker.join();
    QTRY_COMPARE(received, Threads * PerThread);
    QCOMPARE(outOfOrder, 0);
    QCOMPARE(offThread, 0);
    QCOMPARE(thrown[0], 1);

    // Pushes still on their way when the module goes are dropped with it.
    std::thread([module] { module->send("late"); }).join();
    // Turns null when the module is deleted, so the deletion can be seen without touching the old
    // pointer.
    QPointer<ScriptedModule> guard = module;
    // A second module of the same name takes the first one's place. The view owns the first, so it
    // is deleted here, while its "late" push has not been delivered.
    dispatcher.addEventModule(new ScriptedModule("demo"));
    QVERIFY(!guard);
    // Gives the "late" push its chance to arrive; the count must stay at 1200.
    QCoreApplication::processEvents();
    QCOMPARE(received, Threads * PerThread);
}

void TestEventModule::names()
{
    QCOMPARE(ScriptedModule("").getName(), std::string());
    // The name may contain a null character. The length 3 is given explicitly, as the string would
    // otherwise end after "a".
    QCOMPARE(ScriptedModule(std::string("a\0b", 3)).getName(), std::string("a\0b", 3));
    QCOMPARE(ScriptedShare().getName(), std::string());
    QCOMPARE(SignalEventModule("signals").getName(), std::string("signals"));
    QCOMPARE(SystemEventModule().getName(), std::string("SystemEventModule"));
}

void TestEventModule::fanOut_data()
{
    // One letter for each share, in the order of attachment; the share at position i is labelled s
    // followed by i. The calls column shows where the fan-out stopped.
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("no shares") << "" << noHandler << QStringList();
    QTest::newRow("first accepts") << "RR" << R"({"data":"s0"})" << QStringList{"s0"};
    // A share that declines passes the request on, and the first to accept ends the walk, which is
    // why s1 is missing from the calls of the row above.
    QTest::newRow("second accepts") << "DR" << R"({"data":"s1"})" << QStringList{"s0", "s1"};
    QTest::newRow("all decline") << "DDD" << noHandler << QStringList{"s0", "s1", "s2"};
    // The shares all work on the same payload. What s0 wrote before declining is still there when
    // s1 accepts without writing, and becomes the reply.
    QTest::newRow("error of a declining share") << "ES" << R"({"error":"s0 failed"})" << QStringList{"s0", "s1"};
    QTest::newRow("response of a declining share") << "WS" << R"({"data":"s0"})" << QStringList{"s0", "s1"};
    // Writing a response does not end the walk, only accepting does: s1 is still asked and
    // replaces the response of s0.
    QTest::newRow("later response overwrites") << "WR" << R"({"data":"s1"})" << QStringList{"s0", "s1"};
}

void TestEventModule::fanOut()
{
    QFETCH(QString, shares);
    QFETCH(QString, reply);
    QFETCH(QStringList, calls);

    WebEventDispatch dispatcher(nullptr);
    auto *module = new ScriptedModule("demo");
    QStringList seen;
    // For example, "DR" attaches s0, which declines, and then s1, which responds.
    for (int i = 0; i < shares.size(); ++i)
        module->addShareEventModule(scriptedShare(shares.at(i), "s" + std::to_string(i), &seen));
    dispatcher.addEventModule(module);

    QCOMPARE(dispatcher.msgToQt(ping), reply);
    // The walk is finished by the time msgToQt() returns, so the list is complete here.
    QCOMPARE(seen, calls);
}

void TestEventModule::plainSharesCarryShares()
{
    WebEventDispatch dispatcher(nullptr);
    QStringList calls;
    auto *module = new ScriptedModule("demo");
    // A share with no handling of its own passes the request to the shares attached to it. One
    // without any shares declines, and the walk goes on to the next.
    auto *plain = new ShareEventModule;
    auto *empty = new ShareEventModule;
    module->addShareEventModule(empty);
    module->addShareEventModule(plain);
    plain->addShareEventModule(scriptedShare('D', "inner0", &calls));
    plain->addShareEventModule(scriptedShare('R', "inner1", &calls));
    dispatcher.addEventModule(module);

    QCOMPARE(dispatcher.msgToQt(ping), QStringLiteral(R"({"data":"inner1"})"));
    // The nested shares are asked in their own order, and the acceptance of inner1 counts as that
    // of the plain share holding it.
    QCOMPARE(calls, (QStringList{"inner0", "inner1"}));
}

void TestEventModule::shareHeldByTwoModules()
{
    Graveyard graveyard;
    WebEventDispatch dispatcher(nullptr);
    QStringList calls;
    auto *share = scriptedShare('R', "shared", &calls);
    share->watch(&graveyard, "share");
    auto *a = new ScriptedModule("a");
    auto *b = new ScriptedModule("b");
    a->addShareEventModule(share);
    b->addShareEventModule(share);
    // The test deletes both modules itself, so neither view may own them.
    dispatcher.addEventModule(a, Kavri::Ownership::HostOwns);
    dispatcher.addEventModule(b, Kavri::Ownership::HostOwns);

    delete a;
    // The share was attached with the holders owning it. Losing one of its two holders must not
    // delete it, and it must go on answering for the other.
    QVERIFY(graveyard.empty());
    QCOMPARE(dispatcher.msgToQt(QStringLiteral(R"({"module":"b"})")), QStringLiteral(R"({"data":"shared"})"));
    QCOMPARE(calls, QStringList{"shared"});

    delete b;
    // With the last holder gone the share goes too, and is recorded once.
    QCOMPARE(graveyard, Graveyard{"share"});
}

void TestEventModule::shareAttachedTwiceToOneModule()
{
    Graveyard graveyard;
    {
        // The inner block ends the dispatcher's life, and with it the module's, before the
        // graveyard is read. The graveyard stands outside because the shares still write to it
        // while they are destroyed.
        WebEventDispatch dispatcher(nullptr);
        QStringList calls;
        auto *twice = scriptedShare('D', "twice", &calls);
        auto *between = scriptedShare('D', "between", &calls);
        twice->watch(&graveyard, "twice");
        between->watch(&graveyard, "between");
        auto *module = new ScriptedModule("demo");
        module->addShareEventModule(twice);
        module->addShareEventModule(between);
        // The second attachment is not merged with the first: the share is asked again at its
        // later place in the order.
        module->addShareEventModule(twice);
        dispatcher.addEventModule(module);

        QCOMPARE(dispatcher.msgToQt(ping), noHandler);
        QCOMPARE(calls, (QStringList{"twice", "between", "twice"}));
    }
    // Deleted once, at its second detach, after the share that stood between.
    QCOMPARE(graveyard, (Graveyard{"between", "twice"}));
}

void TestEventModule::destructionCascadesThroughShares()
{
    // The tree is holder - outer - three inner shares, with innerKept also held by keeper. No view
    // is involved: holders own their shares without one.
    Graveyard graveyard;
    auto *outer = new ScriptedShare;
    auto *innerFirst = new ScriptedShare;
    auto *innerKept = new ScriptedShare;
    auto *innerLast = new ScriptedShare;
    outer->watch(&graveyard, "outer");
    innerFirst->watch(&graveyard, "innerFirst");
    innerKept->watch(&graveyard, "innerKept");
    innerLast->watch(&graveyard, "innerLast");
    outer->addShareEventModule(innerFirst);
    outer->addShareEventModule(innerKept);
    outer->addShareEventModule(innerLast);

    auto *holder = new ScriptedModule("holder");
    auto *keeper = new ScriptedModule("keeper");
    holder->addShareEventModule(outer);
    keeper->addShareEventModule(innerKept);

    delete holder;
    // The outer share is recorded before the inner ones it lets go, and these follow in the order
    // they were attached. innerKept is missing because keeper still holds it.
    QCOMPARE(graveyard, (Graveyard{"outer", "innerFirst", "innerLast"}));
    delete keeper;
    QCOMPARE(graveyard, (Graveyard{"outer", "innerFirst", "innerLast", "innerKept"}));
}

void TestEventModule::shareBroadcastsAsEveryone()
{
    WebEventDispatch dispatcher(nullptr);
    QSignalSpy pushes(&dispatcher, &WebEventDispatch::signalToWeb);
    auto *module = new ScriptedModule("demo");
    auto *share = new ScriptedShare;
    module->addShareEventModule(share);
    dispatcher.addEventModule(module);

    // Unlike a send, which goes out under the name of each holder, a share's broadcast carries "*"
    // and arrives once.
    share->broadcast("from-share");
    QCOMPARE(texts(pushes), QStringLiteral(R"({"event":"from-share","module":"*"})"));
}

void TestEventModule::oneModuleOnTwoViews_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<Kavri::Ownership>("ownership");

    QTest::newRow("derived, views own it") << Form::Derived << Kavri::Ownership::ViewOwns;
    QTest::newRow("derived, host owns it") << Form::Derived << Kavri::Ownership::HostOwns;
    QTest::newRow("signal module, views own it") << Form::Signal << Kavri::Ownership::ViewOwns;
}

// One instance answers both pages, and its pushes, from any thread, reach both.
void TestEventModule::oneModuleOnTwoViews()
{
    QFETCH(Form, form);
    QFETCH(Kavri::Ownership, ownership);

    int answered = 0;
    EventModule *module = moduleOfForm(form, &answered);
    // Owns the module only in the row where the host does; otherwise it is null and the views
    // delete it. Declared before the views, it is destroyed after them.
    std::unique_ptr<EventModule> kept(ownership == Kavri::Ownership::HostOwns ? module : nullptr);
    auto first = std::make_unique<WebEventDispatch>(nullptr);
    auto second = std::make_unique<WebEventDispatch>(nullptr);
    first->addEventModule(module, ownership);
    // The order matters below: both views answer requests, but the module's own pushes go to the
    // view registered last, which is now second.
    second->addEventModule(module, ownership);
    QSignalSpy toFirst(first.get(), &WebEventDispatch::signalToWeb);
    QSignalSpy toSecond(second.get(), &WebEventDispatch::signalToWeb);

    QCOMPARE(first->msgToQt(ping), pong);
    QCOMPARE(second->msgToQt(ping), pong);
    QCOMPARE(answered, 2);

    // Its own pushes, from any thread, go to the view that registered it last.
    module->send("tick", 1);
    std::thread([module] { module->send("later"); }).join();
    // "tick" has already arrived and "later" is on its way through the event loop, so the
    // comparison waits for both, in this order.
    QTRY_COMPARE(texts(toSecond), QStringLiteral(R"({"data":1,"event":"tick","module":"demo"})"
                                                 "\n"
                                                 R"({"event":"later","module":"demo"})"));
    QCOMPARE(toFirst.count(), 0);

    // Registered again on a view it is on, it is there once, and that view is now the latest.
    first->addEventModule(module, ownership);
    // Drops the two earlier pushes, so that the count below shows whether this one went to second
    // as well.
    toSecond.clear();
    module->send("once");
    QCOMPARE(texts(toFirst), QStringLiteral(R"({"event":"once","module":"demo"})"));
    QCOMPARE(toSecond.count(), 0);
    QCOMPARE(first->msgToQt(ping), pong);
    // Being the latest view matters for pushes alone: second keeps the module and goes on
    // answering.
    QCOMPARE(second->msgToQt(ping), pong);
}

void TestEventModule::viewGoesModuleStays_data()
{
    // The first two columns say how the module is registered with each view, the last two whether
    // it is still alive after the first view has gone and after the second has.
    QTest::addColumn<Kavri::Ownership>("onFirst");
    QTest::addColumn<Kavri::Ownership>("onSecond");
    QTest::addColumn<bool>("outlivesFirst");
    QTest::addColumn<bool>("outlivesSecond");

    using O = Kavri::Ownership;
    // Ownership is shared between the views that claim it: the module goes with the last of them,
    // not with the first.
    QTest::newRow("both views own it") << O::ViewOwns << O::ViewOwns << true << false;
    QTest::newRow("the host owns it") << O::HostOwns << O::HostOwns << true << true;
    QTest::newRow("the view that stays owns it") << O::HostOwns << O::ViewOwns << true << false;
    // Its only owner goes first and takes it away from the other view too.
    QTest::newRow("the view that goes owns it") << O::ViewOwns << O::HostOwns << false << false;
}

void TestEventModule::viewGoesModuleStays()
{
    QFETCH(Kavri::Ownership, onFirst);
    QFETCH(Kavri::Ownership, onSecond);
    QFETCH(bool, outlivesFirst);
    QFETCH(bool, outlivesSecond);

    Graveyard graveyard;
    auto *module = new ScriptedModule("demo");
    module->watch(&graveyard, "module");
    module->handler = [](const std::string &, json &p) {
        p["response"] = "pong";
        return true;
    };
    // The module may be deleted by either view, so its state is read from here; the plain pointer
    // is used only after this one has been checked.
    const QPointer<ScriptedModule> alive(module);
    auto first = std::make_unique<WebEventDispatch>(nullptr);
    auto second = std::make_unique<WebEventDispatch>(nullptr);
    first->addEventModule(module, onFirst);
    second->addEventModule(module, onSecond);
    QSignalSpy toSecond(second.get(), &WebEventDispatch::signalToWeb);

    // The view that goes must take itself off the module. The one that stays then either still
    // answers or, if the module went too, reports it as unknown.
    first.reset();
    QCOMPARE(bool(alive), outlivesFirst);
    QCOMPARE(second->msgToQt(ping), outlivesFirst ? pong : noModule);
    if (alive) {
        module->send("tick");
        QCOMPARE(texts(toSecond), QStringLiteral(R"({"event":"tick","module":"demo"})"));
    }

    second.reset();
    QCOMPARE(bool(alive), outlivesSecond);
    if (alive) {
        // Still the host's, on no view: its pushes reach no page, and nothing breaks.
        WebEventDispatch bystander(nullptr);
        // Created after the module's views have gone, it would catch a push wrongly sent to
        // whatever view exists.
        QSignalSpy pushes(&bystander, &WebEventDispatch::signalToWeb);
        module->send("tick");
        QCOMPARE(pushes.count(), 0);
        // No view owns the module in this row, so the test, as the host, deletes it.
        delete module;
    }
    // Exactly one entry in each row: the module is deleted neither twice nor not at all, whoever
    // owned it.
    QCOMPARE(graveyard, Graveyard{"module"});
}

// Deleting a module takes it off every view and out of every share list,
// whichever form it has and however it was held.
void TestEventModule::deletedModuleLeavesEveryViewAndHolder()
{
    WebEventDispatch first(nullptr);
    WebEventDispatch second(nullptr);
    int answered = 0;
    EventModule *shared = moduleOfForm(Form::Signal, &answered);
    // Host ownership throughout, so that the delete below is what ends the module and not the end
    // of a view or a holder.
    first.addEventModule(shared, Kavri::Ownership::HostOwns);
    second.addEventModule(shared, Kavri::Ownership::HostOwns);
    auto *holder = new ScriptedModule("holder");
    holder->addShareEventModule(shared, Kavri::Ownership::HostOwns);
    // Attached twice, so the deletion has to clear both entries of the list; one left over would
    // be a dangling pointer at the next request.
    holder->addShareEventModule(shared, Kavri::Ownership::HostOwns);
    first.addEventModule(holder);
    const QString holderPing = QStringLiteral(R"({"module":"holder","event":"ping"})");
    QCOMPARE(first.msgToQt(holderPing), pong);

    delete shared;
    QCOMPARE(first.msgToQt(ping), noModule);
    QCOMPARE(second.msgToQt(ping), noModule);
    // The holder itself stays registered and finds its share list empty. replace() changes the
    // string it is called on, hence the copy of the constant.
    QCOMPARE(first.msgToQt(holderPing), QString(noHandler).replace(QStringLiteral("\"demo\""), QStringLiteral("\"holder\"")));
    // Still the one request from before the deletion.
    QCOMPARE(answered, 1);
}

void TestEventModule::shareOwnership_data()
{
    // An int rather than the enum, since -1 stands for a call without the argument and has no enum
    // value.
    QTest::addColumn<int>("ownership"); // -1: the one-argument form
    QTest::addColumn<bool>("outlivesHolders");

    QTest::newRow("one-argument form: the holders own it") << -1 << false;
    QTest::newRow("the holders own it") << int(Kavri::Ownership::ViewOwns) << false;
    QTest::newRow("the host owns it") << int(Kavri::Ownership::HostOwns) << true;
}

// A share held by two modules on two views: it answers for both and pushes
// to both pages as each holder; who deletes it is what it was attached with.
void TestEventModule::shareOwnership()
{
    QFETCH(int, ownership);
    QFETCH(bool, outlivesHolders);

    Graveyard graveyard;
    auto *share = new ScriptedShare;
    share->watch(&graveyard, "share");
    share->handler = [](const std::string &, json &p) {
        p["response"] = "pong";
        return true;
    };
    const QPointer<ScriptedShare> alive(share);
    auto *a = new ScriptedModule("a");
    auto *b = new ScriptedModule("b");
    // The casts give both pointers the same type, without which the braced list would have none.
    for (EventModule *holder : {static_cast<EventModule *>(a), static_cast<EventModule *>(b)}) {
        if (ownership < 0)
            holder->addShareEventModule(share);
        else
            holder->addShareEventModule(share, Kavri::Ownership(ownership));
    }
    // Held by pointer so that it can go in the middle of the test, while second stays until the
    // end.
    auto first = std::make_unique<WebEventDispatch>(nullptr);
    WebEventDispatch second(nullptr);
    first->addEventModule(a);
    second.addEventModule(b);
    QSignalSpy toFirst(first.get(), &WebEventDispatch::signalToWeb);
    QSignalSpy toSecond(&second, &WebEventDispatch::signalToWeb);

    QCOMPARE(first->msgToQt(QStringLiteral(R"({"module":"a"})")), pong);
    QCOMPARE(second.msgToQt(QStringLiteral(R"({"module":"b"})")), pong);
    share->send("tick");
    QCOMPARE(texts(toFirst), QStringLiteral(R"({"event":"tick","module":"a"})"));
    QCOMPARE(texts(toSecond), QStringLiteral(R"({"event":"tick","module":"b"})"));

    // The first view goes with its module: the share stays, for b alone.
    first.reset();
    // Alive whoever owns it: deleting a took away one holder, and b is left.
    QVERIFY(alive);
    toSecond.clear();
    share->send("tock");
    QCOMPARE(texts(toSecond), QStringLiteral(R"({"event":"tock","module":"b"})"));

    delete b;
    QCOMPARE(bool(alive), outlivesHolders);
    // Where the host owns the share it is deleted here; where it went with its last holder the
    // pointer is null, and deleting null does nothing.
    delete alive.data();
    QCOMPARE(graveyard, Graveyard{"share"});
}

// A share may delete a share after it while it answers.
void TestEventModule::shareGoneDuringFanOutIsSkipped()
{
    WebEventDispatch dispatcher(nullptr);
    QStringList calls;
    auto *module = new ScriptedModule("demo");
    auto *doomed = scriptedShare('R', "doomed", &calls);
    // Declared after the dispatcher, so it is destroyed first and leaves the module's list before
    // the module itself goes.
    auto killer = std::make_unique<ScriptedShare>();
    // The guarded pointer makes the handler repeatable: at the second request it is null and the
    // delete does nothing.
    killer->handler = [&calls, target = QPointer<ScriptedShare>(doomed)](const std::string &, json &) {
        calls << QStringLiteral("killer");
        delete target.data();
        return false;
    };
    module->addShareEventModule(killer.get(), Kavri::Ownership::HostOwns);
    module->addShareEventModule(doomed, Kavri::Ownership::HostOwns);
    module->addShareEventModule(scriptedShare('R', "last", &calls));
    dispatcher.addEventModule(module);

    // The walk has to notice that its next share is gone, pass over it and still reach the one
    // after that.
    QCOMPARE(dispatcher.msgToQt(ping), QStringLiteral(R"({"data":"last"})"));
    QCOMPARE(calls, (QStringList{"killer", "last"}));
    calls.clear();
    // Asked again to show that the list is still in order after the deletion during the first
    // walk.
    QCOMPARE(dispatcher.msgToQt(ping), QStringLiteral(R"({"data":"last"})"));
    QCOMPARE(calls, (QStringList{"killer", "last"}));
}

void TestEventModule::attachingRefusesLoops_data()
{
    // Shares a and b, attached to "demo" and then to each other as listed;
    // the last attachment of each row is refused.
    QTest::addColumn<QString>("links"); // pairs: holder, share ('m' is the module)

    // Read in pairs: "maam" attaches a to the module and then tries to attach the module to a. In
    // "mabaab" the module and b both hold a, so attaching b to a would close the loop between a
    // and b.
    QTest::newRow("itself") << "mm";
    QTest::newRow("its own holder") << "maam";
    QTest::newRow("through another share") << "mabaab";
    QTest::newRow("back to the module through two shares") << "mbbaam";
    // 0 names no node, so the share passed is a null pointer, which is refused with a warning as
    // well.
    QTest::newRow("null") << "m0";
}

// A loop would send one request round forever: the attachment closing it is refused.
void TestEventModule::attachingRefusesLoops()
{
    QFETCH(QString, links);

    WebEventDispatch dispatcher(nullptr);
    auto *module = new ScriptedModule("demo");
    // The test owns both shares, so each attachment below is made as the host's.
    std::unique_ptr<ScriptedShare> a(new ScriptedShare), b(new ScriptedShare);
    const auto node = [&](QChar c) -> EventModule * {
        if (c == QLatin1Char('m'))
            return module;
        if (c == QLatin1Char('a'))
            return a.get();
        return c == QLatin1Char('b') ? b.get() : nullptr;
    };
    for (int i = 0; i + 1 < links.size(); i += 2) {
        // True only for the last pair: with four characters, at i = 2. The warning is announced
        // just before the call expected to give it, and the test fails if it doesn't come.
        if (i + 2 == links.size())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not attached")));
        node(links.at(i))->addShareEventModule(node(links.at(i + 1)), Kavri::Ownership::HostOwns);
    }
    dispatcher.addEventModule(module);

    // Getting a reply at all shows that the walk ends. Nothing accepts the request, so it is the
    // reply of a module without a handler.
    QCOMPARE(dispatcher.msgToQt(ping), noHandler);
    module->send("tick"); // pushes walk the holders: no loop there either
}

void TestEventModule::signalModule_data()
{
    // Receivers, in connection order: T writes and returns true, F writes and
    // returns false, V writes and returns nothing, Q returns true silently.
    QTest::addColumn<QString>("receivers");
    // The share stands behind the receivers: it is asked when they have not accepted.
    QTest::addColumn<QChar>("share"); // R accepts, D declines, '-' none
    QTest::addColumn<QString>("reply");

    QTest::newRow("no receiver, no share") << "" << QChar('-') << noHandler;
    // Appending to a response that is not there yet creates an array, which is why the replies in
    // this table are lists showing who wrote, and in which order.
    QTest::newRow("no receiver, share accepts") << "" << QChar('R') << R"({"data":["share"]})";
    QTest::newRow("true skips the shares") << "T" << QChar('R') << R"({"data":["r0"]})";
    // The result of the last receiver counts, not the first true: r0 accepts, r1 withdraws it, and
    // the share is asked.
    QTest::newRow("last receiver false") << "TF" << QChar('R') << R"({"data":["r0","r1","share"]})";
    // What the receivers wrote is dropped when no one accepts in the end.
    QTest::newRow("last receiver false, share declines") << "TF" << QChar('D') << noHandler;
    QTest::newRow("last receiver true") << "FT" << QChar('R') << R"({"data":["r0","r1"]})";
    // A receiver that returns nothing leaves the result of the one before it as it was: true here,
    // false in the row below.
    QTest::newRow("receiver without result keeps true") << "TV" << QChar('R') << R"({"data":["r0","r1"]})";
    QTest::newRow("receiver without result keeps false") << "FV" << QChar('R') << R"({"data":["r0","r1","share"]})";
    // With no receiver returning a value the request counts as declined, even though one wrote a
    // response.
    QTest::newRow("only receivers without result") << "V" << QChar('-') << noHandler;
    // Accepted, but with neither a response nor an error to pass on, so the reply is an empty
    // object.
    QTest::newRow("true without writing") << "Q" << QChar('R') << "{}";
}

void TestEventModule::signalModule()
{
    QFETCH(QString, receivers);
    QFETCH(QChar, share);
    QFETCH(QString, reply);

    WebEventDispatch dispatcher(nullptr);
    auto *module = new SignalEventModule("demo");
    QStringList events;
    for (int i = 0; i < receivers.size(); ++i) {
        const std::string label = "r" + std::to_string(i);
        // The label is captured by value, as the variable ends with each pass of the loop while
        // the receiver lives on.
        auto write = [&events, label](const std::string &eventName, json &p) {
            events << QString::fromStdString(eventName);
            p["response"].push_back(label);
        };
        switch (receivers.at(i).toLatin1()) {
        case 'T':
            connect(module, &SignalEventModule::onmessage, [write](const std::string &e, json &p) {
                write(e, p);
                return true;
            });
            break;
        case 'F':
            connect(module, &SignalEventModule::onmessage, [write](const std::string &e, json &p) {
                write(e, p);
                return false;
            });
            break;
        case 'V':
            // Connected directly, since it returns nothing; T and F wrap it to add their result.
            connect(module, &SignalEventModule::onmessage, write);
            break;
        case 'Q':
            // A receiver may take fewer arguments than the signal has.
            connect(module, &SignalEventModule::onmessage, [] { return true; });
            break;
        }
    }
    if (share != QLatin1Char('-')) {
        auto *scripted = new ScriptedShare;
        scripted->handler = [share](const std::string &, json &p) {
            if (share != QLatin1Char('R'))
                return false;
            p["response"].push_back("share");
            return true;
        };
        module->addShareEventModule(scripted);
    }
    dispatcher.addEventModule(module);

    QCOMPARE(dispatcher.msgToQt(ping), reply);
    // Each receiver that writes also notes the event's name, which must arrive unchanged.
    for (const QString &event : events)
        QCOMPARE(event, QStringLiteral("ping"));
}

void TestEventModule::signalModuleIgnoresContextMenus()
{
    WebEventDispatch dispatcher(nullptr);
    auto *module = new SignalEventModule("demo");
    int emissions = 0;
    connect(module, &SignalEventModule::onmessage, [&emissions] {
        ++emissions;
        return true;
    });
    dispatcher.addEventModule(module);

    // This event is answered with an empty object without asking the receiver, and no menu is
    // opened.
    QCOMPARE(dispatcher.msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu","data":{}})")),
             QStringLiteral("{}"));
    QCOMPARE(emissions, 0);
    QVERIFY(!QApplication::activePopupWidget());
    // The counter-check: an ordinary event does reach the receiver, so the zero above is not due
    // to a missing connection.
    QCOMPARE(dispatcher.msgToQt(ping), QStringLiteral("{}"));
    QCOMPARE(emissions, 1);
}

void TestEventModule::systemEventModule()
{
    QCOMPARE(EventModule::staticMetaObject.className(), "Kavri::EventModule");
    QCOMPARE(ShareEventModule::staticMetaObject.className(), "Kavri::ShareEventModule");
    QCOMPARE(SignalEventModule::staticMetaObject.className(), "Kavri::SignalEventModule");

    WebEventDispatch dispatcher(nullptr);
    auto *bare = new SystemEventModule;
    // The class has no meta-object of its own, so it reports that of its base.
    QCOMPARE(bare->metaObject()->className(), "Kavri::EventModule");
    dispatcher.addEventModule(bare);
    const QString request = QStringLiteral(R"({"module":"SystemEventModule","event":"ping"})");
    // Without shares it has nothing to answer with and reports an unhandled event, not an unknown
    // module.
    QCOMPARE(dispatcher.msgToQt(request), QString(noHandler).replace(QStringLiteral("\"demo\""),
                                                                      QStringLiteral("\"SystemEventModule\"")));

    QStringList calls;
    auto *withShares = new SystemEventModule;
    withShares->addShareEventModule(scriptedShare('D', "first", &calls));
    withShares->addShareEventModule(scriptedShare('R', "second", &calls));
    // Takes the place of the bare one, which has the same name and is deleted by the view that
    // owns it. From here on the same request goes to the shares.
    dispatcher.addEventModule(withShares);
    QCOMPARE(dispatcher.msgToQt(request), QStringLiteral(R"({"data":"second"})"));
    QCOMPARE(calls, (QStringList{"first", "second"}));
}

KAVRI_TEST_MAIN(TestEventModule)
#include "tst_eventmodule.moc"
