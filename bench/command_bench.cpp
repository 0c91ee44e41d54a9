// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Per-request cost of a command: the same work through msgToQt, once as a
// CommandModule's typed function and once as an EventModule that checks
// and converts its data by hand, as modules are written without commands.
// The ratio of the two is what typing a command costs.

#include "alloccount.h"

#include "bridge/channeltext.h"
#include "bridge/webeventdispatch.h"

#include <kavri/commandmodule.h>

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace Bench {

// The item both modules carry. The hand-written module spells out "path" and "line" itself when it
// reads and writes one, so a change of members here has to be repeated there.
struct Hit
{
    std::string path;
    int line = 0;
};
KAVRI_STRUCT(Hit, path, line)

} // namespace Bench

using Bench::Hit;

namespace {

std::vector<Hit> search(const std::string &query, int limit)
{
    std::vector<Hit> hits;
    // One allocation for the whole vector keeps its regrowth out of the allocation figure.
    hits.reserve(std::size_t(limit));
    for (int i = 0; i < limit; ++i)
        hits.push_back({query, i});
    return hits;
}

// Reads both members of every hit, so the converted data is used. Ten items from storeRequest give
// 175: ten paths of 13 characters and the line numbers 0 to 9, which add up to 45.
std::size_t store(const std::vector<Hit> &hits)
{
    std::size_t lines = 0;
    for (const Hit &hit : hits)
        lines += std::size_t(hit.line) + hit.path.size();
    return lines;
}

// The checks a careful module makes by hand: the same refusals, with a
// message that says where, and the same conversions.
class HandWritten : public EventModule
{
public:
    HandWritten() : EventModule("files") {}

    // Writes its answer into the envelope it was given, as "response" or "error", and returns true
    // in both cases.
    bool onMessage(const std::string &event, json &envelope) override
    {
        // A request without "data" yields null here, which both events then refuse as the wrong
        // shape.
        const json &data = envelope["data"];
        if (event == "search") {
            // Null stands for an argument not given, so the object and the array form share the
            // checks below.
            const json *query = nullptr, *limit = nullptr;
            if (data.is_object()) {
                for (auto it = data.begin(); it != data.end(); ++it) {
                    if (it.key() == "query")
                        query = &it.value();
                    else if (it.key() == "limit")
                        limit = &it.value();
                    else
                        return refuse(envelope, "/" + it.key() + ": unexpected member");
                }
            } else if (data.is_array() && data.size() <= 2) {
                // A short array leaves the later pointers null: ["needle"] passes the query check
                // and is refused at /limit.
                query = data.size() > 0 ? &data[0] : nullptr;
                limit = data.size() > 1 ? &data[1] : nullptr;
            } else {
                return refuse(envelope, "expected an object or an array of arguments");
            }
            if (!query || !query->is_string())
                return refuse(envelope, "/query: expected string");
            if (!limit || !limit->is_number_integer())
                return refuse(envelope, "/limit: expected integer");
            // Read in 64 bits before narrowing, so 2147483648 is refused instead of being changed
            // by the conversion to int.
            const std::int64_t n = limit->get<std::int64_t>();
            if (n < INT_MIN || n > INT_MAX)
                return refuse(envelope, "/limit: out of range");
            json hits = json::array();
            for (const Hit &hit : search(query->get<std::string>(), int(n)))
                hits.push_back({{"line", hit.line}, {"path", hit.path}});
            envelope["response"] = std::move(hits);
            return true;
        }
        if (event == "store") {
            // Accepts {"hits": [...]} or [[...]], with nothing beside the list. The key must be
            // known to exist before it is indexed, because `data` is const and indexing cannot add
            // it.
            const json *items = data.is_object() && data.size() == 1 && data.contains("hits") ? &data["hits"]
                : data.is_array() && data.size() == 1                                           ? &data[0]
                                                                                                 : nullptr;
            if (!items || !items->is_array())
                return refuse(envelope, "/hits: expected array");
            std::vector<Hit> hits;
            hits.reserve(items->size());
            for (std::size_t i = 0; i < items->size(); ++i) {
                const json &item = (*items)[i];
                // Built for every item, refused or not, so its cost is part of the by-hand figure.
                const std::string at = "/hits/" + std::to_string(i);
                // Two members in all, together with both lookups below succeeding, rules out any
                // extra member.
                if (!item.is_object() || item.size() != 2)
                    return refuse(envelope, at + ": expected {path, line}");
                const auto path = item.find("path");
                const auto line = item.find("line");
                if (path == item.end() || !path->is_string())
                    return refuse(envelope, at + "/path: expected string");
                if (line == item.end() || !line->is_number_integer())
                    return refuse(envelope, at + "/line: expected integer");
                hits.push_back({path->get<std::string>(), line->get<int>()});
            }
            envelope["response"] = store(hits);
            return true;
        }
        return EventModule::onMessage(event, envelope);
    }

private:
    // Returns true so that a check can refuse and leave onMessage in one statement: the message
    // counts as handled, with the error as its answer.
    static bool refuse(json &envelope, const std::string &what)
    {
        envelope["error"] = "bad data: " + what;
        return true;
    }
};

// Both are set in main before any benchmark runs. run() needs the two together, whichever one it
// times.
WebEventDispatch *commandDispatcher;
WebEventDispatch *handDispatcher;

QString searchRequest(bool byName, int limit)
{
    // The second form is a JSON array, ["needle", 100], whose order must match the names given to
    // the command in main.
    const json data = byName ? json{{"query", "needle"}, {"limit", limit}} : json{"needle", limit};
    return Kavri::writeChannelText(json{{"module", "files"}, {"event", "search"}, {"data", data}});
}

QString storeRequest(int count)
{
    json hits = json::array();
    for (int i = 0; i < count; ++i)
        hits.push_back({{"path", "src/file" + std::to_string(i) + ".cpp"}, {"line", i}});
    return Kavri::writeChannelText(json{{"module", "files"}, {"event", "store"}, {"data", {{"hits", hits}}}});
}

void run(benchmark::State &state, WebEventDispatch *dispatcher, const QString &request)
{
    // Both modules must give the same answer, or the figures compare nothing.
    const QString expected = commandDispatcher->msgToQt(request);
    // Two equal refusals would pass the comparison, so an error in the answer is looked for as
    // well.
    if (handDispatcher->msgToQt(request) != expected || expected.contains(QStringLiteral("\"error\""))) {
        state.SkipWithError("the command and the hand-written module answer differently");
        return;
    }
    // Taken after the two checking calls, and the request text was built by the caller, so neither
    // counts.
    const std::uint64_t before = KavriBench::allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(dispatcher->msgToQt(request));
    KavriBench::reportAllocations(state, before);
}

void searchBy(benchmark::State &state, WebEventDispatch *dispatcher, bool byName)
{
    run(state, dispatcher, searchRequest(byName, int(state.range(0))));
}

void storeItems(benchmark::State &state, WebEventDispatch *dispatcher)
{
    run(state, dispatcher, storeRequest(int(state.range(0))));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Two dispatchers, because both modules are named "files" and must receive the identical
    // request text.
    WebEventDispatch commands(nullptr);
    WebEventDispatch hand(nullptr);
    // The modules are declared after the dispatchers, so they are destroyed first, and main keeps
    // ownership of them.
    CommandModule files("files");
    // The names follow the order of the function's parameters.
    files.command("search", {"query", "limit"}, &search);
    files.command("store", {"hits"}, &store);
    HandWritten handWritten;
    commands.addEventModule(&files, Kavri::Ownership::HostOwns);
    hand.addEventModule(&handWritten, Kavri::Ownership::HostOwns);
    commandDispatcher = &commands;
    handDispatcher = &hand;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The argument is the number of hits: 1 shows mostly the fixed cost of a request, 100 mostly
    // the cost per hit.
    const auto limits = [](benchmark::internal::Benchmark *b) { b->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond); };
    const auto counts = [](benchmark::internal::Benchmark *b) { b->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond); };
    // The arguments after the function are passed on to it behind the state. Each command figure
    // has a byhand twin with the same request.
    limits(benchmark::RegisterBenchmark("search/command/name", searchBy, &commands, true));
    limits(benchmark::RegisterBenchmark("search/byhand/name", searchBy, &hand, true));
    limits(benchmark::RegisterBenchmark("search/command/order", searchBy, &commands, false));
    limits(benchmark::RegisterBenchmark("search/byhand/order", searchBy, &hand, false));
    counts(benchmark::RegisterBenchmark("store/command", storeItems, &commands));
    counts(benchmark::RegisterBenchmark("store/byhand", storeItems, &hand));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
