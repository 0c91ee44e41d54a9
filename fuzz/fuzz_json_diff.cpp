// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The quick JSON reader and writer against the library's own parse and dump.
// Every input is read as a text by both readers and, separately, taken as a
// program that builds a value (arbitrary bytes in keys and strings, raw
// doubles) for both writers. Either both fail with the same error, or both
// give the same value: same types all the way down, same bytes when written.
#include "jsonidentical.h"
#include "bridge/channeltext.h"
#include "json/jsonreader.h"
#include "json/jsonwriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using json = nlohmann::json;

namespace {

[[noreturn]] void fail(const char *what, const std::string &a, const std::string &b)
{
    std::fprintf(stderr, "property violated: %s\n  quick:     %s\n  reference: %s\n", what, a.c_str(), b.c_str());
    std::abort();
}

using KavriTest::identical;

template<class Call>
std::string outcome(Call call, std::string *written = nullptr)
{
    try {
        call();
        return written ? "ok " + *written : "ok";
    } catch (const json::exception &e) {
        return "json::exception " + std::to_string(e.id) + " " + e.what();
    } catch (const Kavri::NestingTooDeep &e) {
        return std::string("NestingTooDeep ") + e.what();
    }
}

void compareWriters(const json &value)
{
    std::string quick;
    std::string reference;
    const std::string combined = outcome([&] { quick = Kavri::writeJson(value); }, &quick);
    const std::string expected = outcome([&] { reference = Kavri::writeJsonReference(value); }, &reference);
    if (combined != expected)
        fail("written differently", combined, expected);
    std::string alone;
    if (!Kavri::writeJsonFast(value, alone) && expected.compare(0, 2, "ok") == 0)
        fail("quick writer refused a value the library writes", expected, expected);

    // A push written from its parts is the envelope's text.
    const json envelope = {{"data", value}, {"event", "tick"}, {"module", "demo"}};
    std::string push;
    const std::size_t length = Kavri::writePushInto("tick", &value, "demo", push);
    const std::string pushed = length == std::string::npos ? "refused" : "ok " + push.substr(0, length);
    std::string whole;
    const std::string expectedPush = outcome([&] { whole = Kavri::writeJsonReference(envelope); }, &whole);
    if (pushed != expectedPush && !(pushed == "refused" && expectedPush.compare(0, 2, "ok") != 0))
        fail("push written differently", pushed, expectedPush);
}

void compareReaders(const char *begin, const char *end)
{
    json reference;
    const std::string expected = outcome([&] { reference = Kavri::readJsonReference(begin, end); });
    json quick;
    const bool taken = Kavri::readJsonFast(begin, end, quick);
    if (taken) {
        if (expected != "ok")
            fail("quick reader took a text the library refuses", "ok", expected);
        if (!identical(quick, reference))
            fail("read differently", quick.dump(), reference.dump());
        compareWriters(quick);
    } else if (expected == "ok") {
        fail("quick reader refused a text the library reads", "refused", reference.dump());
    }
    json combined;
    const std::string got = outcome([&] { combined = Kavri::readJson(begin, end); });
    if (got != expected || (got == "ok" && !identical(combined, reference)))
        fail("readJson differs", got, expected);
}

// Builds a value from the bytes: one opcode byte, then its operands.
class Builder
{
public:
    Builder(const uint8_t *data, size_t size) : p(data), end(data + size) {}

    json value(int depth)
    {
        switch (byte() % 9) {
        case 0: return nullptr;
        case 1: return bool(byte() & 1);
        case 2: return json::number_integer_t(word());
        case 3: return json::number_unsigned_t(word());
        case 4: {
            const std::uint64_t bits = word();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        case 5:
        case 6: return bytes();
        case 7: {
            json array = json::array();
            for (int n = depth < 6 ? byte() % 6 : 0; n > 0; --n)
                array.push_back(value(depth + 1));
            return array;
        }
        default: {
            json object = json::object();
            for (int n = depth < 6 ? byte() % 6 : 0; n > 0; --n) {
                std::string key = bytes();
                object[key] = value(depth + 1);
            }
            return object;
        }
        }
    }

private:
    uint8_t byte() { return p != end ? *p++ : 0; }
    std::uint64_t word()
    {
        std::uint64_t w = 0;
        for (int i = 0; i < 8; ++i)
            w = (w << 8) | byte();
        return w;
    }
    std::string bytes()
    {
        const size_t n = std::min<size_t>(byte() % 32, size_t(end - p));
        std::string s(reinterpret_cast<const char *>(p), n);
        p += n;
        return s;
    }

    const uint8_t *p;
    const uint8_t *end;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    compareReaders(text, text + size);
    compareWriters(Builder(data, size).value(0));
    return 0;
}
