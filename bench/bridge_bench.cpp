// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// In-process cost of the bridge: a request through msgToQt to an echo module
// and a push through EventModule::send, each against the least work any
// bridge must do for the same text (UTF-16 to UTF-8, parse, write, back to
// UTF-16), measured in the same run.

#include "echomodule.h"
#include "alloccount.h"
#include "payload.h"

#include "bridge/channelswap.h"
#include "bridge/channeltext.h"
#include "bridge/webeventdispatch.h"

#include <kavri/eventmodule.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using KavriTest::EchoModule;

// Times the channel's text paths at several payload sizes and reports allocations and bytes for
// each. texts builds the data and the expected strings for a size once, and the benchmarks share
// them; msgToQt, msgToQtSwapped and send first make one untimed call and compare its result with
// those strings, so a wrong answer gives an error instead of a figure. main must set the pointers
// to the dispatcher and the echo module before the benchmarks run. deleteModules stands apart,
// with a dispatcher of its own in each iteration.
struct Texts
{
    json data;
    QString request;
    QString reply;
    QString push;
};

// The library may call a benchmark function several times while it settles the iteration count, so
// the texts are kept per size. The returned reference stays valid when other sizes are added, as
// std::map does not move its elements.
const Texts &texts(std::size_t bytes)
{
    static std::map<std::size_t, Texts> cache;
    auto it = cache.find(bytes);
    if (it == cache.end()) {
        const json request = KavriBench::echoRequest(bytes);
        Texts t;
        t.data = request["data"];
        t.request = Kavri::writeChannelText(request);
        t.reply = Kavri::writeChannelText(json{{"data", t.data}});
        t.push = Kavri::writeChannelText(json{{"data", t.data}, {"event", "echo"}, {"module", "echo"}});
        it = cache.emplace(bytes, std::move(t)).first;
    }
    return it->second;
}

QString leastWork(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const json value = json::parse(utf8.constData(), utf8.constData() + utf8.size());
    // The strict handler makes dump throw on invalid UTF-8 instead of replacing or dropping bytes.
    const std::string out = value.dump(-1, ' ', false, json::error_handler_t::strict);
    return QString::fromUtf8(out.data(), int(out.size()));
}

// Must be called straight after the loop: the counter is read first thing here, so whatever
// allocates between the loop and this call would be charged to the benchmark. With 1000 iterations
// of 100 bytes, 100000 bytes are reported as processed.
void finish(benchmark::State &state, std::uint64_t allocationsBefore, std::size_t bytes)
{
    KavriBench::reportAllocations(state, allocationsBefore);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void baseline(benchmark::State &state)
{
    const Texts &t = texts(std::size_t(state.range(0)));
    // Read after texts, so that building the texts on the first call is not counted.
    const std::uint64_t before = KavriBench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(leastWork(t.request));
    finish(state, before, std::size_t(state.range(0)));
}

// The reading half of the baseline alone: where the time of a request goes.
void parse(benchmark::State &state)
{
    const Texts &t = texts(std::size_t(state.range(0)));
    const std::uint64_t before = KavriBench::allocationCount();
    for (auto _ : state) {
        const QByteArray utf8 = t.request.toUtf8();
        benchmark::DoNotOptimize(json::parse(utf8.constData(), utf8.constData() + utf8.size()));
    }
    finish(state, before, std::size_t(state.range(0)));
}

WebEventDispatch *dispatcher;
EchoModule *echo;

void msgToQt(benchmark::State &state)
{
    const Texts &t = texts(std::size_t(state.range(0)));
    if (dispatcher->msgToQt(t.request) != t.reply) {
        state.SkipWithError("the echo reply is not the request's data");
        return;
    }
    const std::uint64_t before = KavriBench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(dispatcher->msgToQt(t.request));
    finish(state, before, std::size_t(state.range(0)));
}

// The same request in the swapped form that kavri.js sends.
void msgToQtSwapped(benchmark::State &state)
{
    const Texts &t = texts(std::size_t(state.range(0)));
    // Swapped once, outside the loop, so the sender's half of the work is not timed.
    const QString swapped = Kavri::swapChannelText(t.request);
    if (dispatcher->msgToQtSwapped(swapped) != t.reply) {
        state.SkipWithError("the echo reply is not the request's data");
        return;
    }
    const std::uint64_t before = KavriBench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(dispatcher->msgToQtSwapped(swapped));
    finish(state, before, std::size_t(state.range(0)));
}

void send(benchmark::State &state)
{
    const Texts &t = texts(std::size_t(state.range(0)));
    QString last;
    std::int64_t pushes = 0;
    const qsizetype length = t.push.size();
    const auto connection = QObject::connect(
        dispatcher, &WebEventDispatch::signalToWeb, dispatcher,
        [&](const QString &text) {
            // The pushes of one turn after its first travel as one array of
            // them: k texts, k - 1 commas and two brackets.
            pushes += text.startsWith(QLatin1Char('[')) ? (text.size() - 1) / (length + 1) : 1;
            // A reference bump, not a copy: the receiver keeps the text alive.
            if (pushes == 1)
                last = text;
        },
        Qt::DirectConnection);
    // The first push of a turn leaves alone and at once.
    QCoreApplication::processEvents();
    echo->send("echo", t.data);
    const bool sameText = last == t.push;
    last.clear();
    if (!sameText) {
        QObject::disconnect(connection);
        state.SkipWithError("the push text is not the envelope of the data");
        return;
    }
    pushes = 0;
    const std::uint64_t before = KavriBench::allocationCount();
    for (auto _ : state)
        echo->send("echo", t.data);
    dispatcher->outbox().flush();
    finish(state, before, std::size_t(state.range(0)));
    QObject::disconnect(connection);
    if (pushes != std::int64_t(state.iterations()))
        state.SkipWithError("pushes were lost");
}

// Deleting modules one by one, registered with a dispatcher, against the
// same modules never registered: what the dispatcher adds to each deletion.
void deleteModules(benchmark::State &state)
{
    const bool registered = state.range(0) != 0;
    constexpr int Count = 10000;
    for (auto _ : state) {
        state.PauseTiming();
        WebEventDispatch table(nullptr);
        std::vector<EchoModule *> modules;
        modules.reserve(Count);
        for (int i = 0; i < Count; ++i) {
            modules.push_back(new EchoModule("m" + std::to_string(i)));
            if (registered)
                table.addEventModule(modules.back(), Kavri::Ownership::HostOwns);
        }
        state.ResumeTiming();
        for (EchoModule *module : modules)
            delete module;
    }
}

void sizes(benchmark::internal::Benchmark *b)
{
    // The payloads are 100, 10240 and 1048576 bytes.
    b->Arg(100)->Arg(10 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    WebEventDispatch dispatch(nullptr);
    EchoModule module;
    dispatch.addEventModule(&module, Kavri::Ownership::HostOwns);
    dispatcher = &dispatch;
    echo = &module;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    sizes(benchmark::RegisterBenchmark("baseline", baseline));
    sizes(benchmark::RegisterBenchmark("parse", parse));
    sizes(benchmark::RegisterBenchmark("msgToQt", msgToQt));
    sizes(benchmark::RegisterBenchmark("msgToQtSwapped", msgToQtSwapped));
    sizes(benchmark::RegisterBenchmark("send", send));
    benchmark::RegisterBenchmark("deleteModules", deleteModules)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
