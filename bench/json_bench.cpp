// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The bridge's JSON reader and writer on three public corpus files, beside
// what bounds them, measured in the same run:
//   read/floor     copying and destroying the finished nlohmann tree: no
//                  reader that builds that tree can go below it
//   read/nlohmann  json::parse, the library whose values the reader gives
//   write/rapidjson RapidJSON's Writer, the writer's goal
// and, for orientation, nlohmann's dump, RapidJSON's parse and simdjson's DOM
// parse. RapidJSON and simdjson are references here only.

#include "json/jsonreader.h"
#include "json/jsonwriter.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace {

// Loads each corpus file once, in the forms that the different libraries need, and then times
// reading and writing over those forms. The benchmarks share a Corpus through const pointers, so
// load must have succeeded for all files before main registers anything. readKavri and writeKavri
// compare their result with nlohmann's first and report an error rather than a figure if it
// differs. The size of the text is the byte count for readers and writers alike, which keeps their
// rates comparable.
struct Corpus
{
    explicit Corpus(std::string name) : name(std::move(name)) {}

    std::string name;
    std::string text;
    json tree;
    rapidjson::Document document;
    // A copy of text with spare bytes behind it, since simdjson's parser may read past the end of
    // its input.
    simdjson::padded_string padded;
};

// The environment variable, when set, wins over the directory compiled in through the macro of the
// same name.
std::string corpusDirectory()
{
    if (const char *dir = std::getenv("KAVRI_JSON_CORPUS"))
        return dir;
    return KAVRI_JSON_CORPUS;
}

bool load(Corpus &c)
{
    std::ifstream in(corpusDirectory() + "/" + c.name + ".json", std::ios::binary);
    c.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed without end of file, which is
    // refused here; a file that opens but holds nothing is caught by the next test.
    if (!in.good() && !in.eof())
        return false;
    if (c.text.empty())
        return false;
    c.tree = json::parse(c.text);
    c.document.Parse(c.text.data(), c.text.size());
    c.padded = simdjson::padded_string(c.text);
    return !c.document.HasParseError();
}

// The file's size, from which the report gives MB/s.
void throughput(benchmark::State &state, const Corpus &c)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(c.text.size()));
    state.counters["bytes"] = double(c.text.size());
}

void readKavri(benchmark::State &state, const Corpus *c)
{
    json probe;
    // Tries readJsonFast although the loop times readJson: a file that the fast reader turns down
    // must not yield a figure.
    if (!Kavri::readJsonFast(c->text.data(), c->text.data() + c->text.size(), probe) || probe != c->tree) {
        state.SkipWithError("the quick reader did not take the file");
        return;
    }
    for (auto _ : state) {
        json value = Kavri::readJson(c->text.data(), c->text.data() + c->text.size());
        benchmark::DoNotOptimize(value);
    }
    throughput(state, *c);
}

void readFloor(benchmark::State &state, const Corpus *c)
{
    for (auto _ : state) {
        // The copy dies at the end of each pass, so its destruction is timed too, as it is for the
        // values in readKavri and readNlohmann.
        json copy = c->tree;
        benchmark::DoNotOptimize(copy);
    }
    throughput(state, *c);
}

void readNlohmann(benchmark::State &state, const Corpus *c)
{
    for (auto _ : state) {
        json value = json::parse(c->text);
        benchmark::DoNotOptimize(value);
    }
    throughput(state, *c);
}

void readRapidJson(benchmark::State &state, const Corpus *c)
{
    for (auto _ : state) {
        // A new Document for each pass, so getting and freeing its memory is part of the time,
        // unlike with simdjson's reused parser.
        rapidjson::Document document;
        document.Parse(c->text.data(), c->text.size());
        benchmark::DoNotOptimize(document);
    }
    throughput(state, *c);
}

void readSimdjson(benchmark::State &state, const Corpus *c)
{
    // A parser is meant to be kept and reused; its buffers stay allocated.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        // Refers into the parser's own buffers and is good only until the next parse.
        simdjson::dom::element root;
        if (parser.parse(c->padded).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson refused the file");
            return;
        }
        benchmark::DoNotOptimize(root);
    }
    throughput(state, *c);
}

void writeKavri(benchmark::State &state, const Corpus *c)
{
    if (Kavri::writeJson(c->tree) != c->tree.dump()) {
        state.SkipWithError("the writer's bytes are not dump's");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Kavri::writeJson(c->tree));
    throughput(state, *c);
}

void writeNlohmann(benchmark::State &state, const Corpus *c)
{
    // The arguments are dump's defaults written out: no indentation, non-ASCII characters left as
    // they are, and an exception on invalid UTF-8.
    for (auto _ : state)
        benchmark::DoNotOptimize(c->tree.dump(-1, ' ', false, json::error_handler_t::strict));
    throughput(state, *c);
}

void writeRapidJson(benchmark::State &state, const Corpus *c)
{
    for (auto _ : state) {
        // Starts empty in each pass, so the growth of the buffer is timed as well.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        c->document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    throughput(state, *c);
}

} // namespace

int main(int argc, char **argv)
{
    // The registered benchmarks keep pointers to these elements, so the array must outlive the
    // run.
    static Corpus corpora[] = {Corpus("canada"), Corpus("citm_catalog"), Corpus("twitter")};
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (Corpus &c : corpora) {
        if (!load(c)) {
            std::fprintf(stderr, "cannot read %s/%s.json (set KAVRI_JSON_CORPUS)\n", corpusDirectory().c_str(),
                         c.name.c_str());
            return 1;
        }
    }
    const struct
    {
        const char *name;
        void (*run)(benchmark::State &, const Corpus *);
    } kinds[] = {
        {"read/kavri", readKavri},       {"read/floor", readFloor},         {"read/nlohmann", readNlohmann},
        {"read/rapidjson", readRapidJson}, {"read/simdjson", readSimdjson}, {"write/kavri", writeKavri},
        {"write/rapidjson", writeRapidJson}, {"write/nlohmann", writeNlohmann},
    };
    // Gives names such as read/kavri/canada; eight kinds over three files make 24 benchmarks.
    for (const auto &kind : kinds) {
        for (const Corpus &c : corpora)
            benchmark::RegisterBenchmark((std::string(kind.name) + "/" + c.name).c_str(), kind.run, &c)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
