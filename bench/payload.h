// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_BENCH_PAYLOAD_H
#define KAVRI_BENCH_PAYLOAD_H

#include <nlohmann/json.hpp>

#include <string>

namespace KavriBench {

// A text of exactly `bytes` UTF-8 bytes that reads like page data: words,
// now and then a two-byte character (é), so both halves of the UTF-16/UTF-8
// conversions do work. Nothing in it needs a JSON escape, so a text carrying
// it grows only by its fixed envelope.
inline std::string payloadText(std::size_t bytes)
{
    static const char words[] = "lorem ipsum dolor sit amet caf\xc3\xa9 consectetur adipiscing elit ";
    std::string out;
    out.reserve(bytes);
    for (std::size_t i = 0; out.size() < bytes; ++i) {
        const char c = words[i % (sizeof words - 1)];
        // The last byte never starts the two-byte character.
        out.push_back(c == '\xc3' && out.size() + 1 == bytes ? '.' : c);
    }
    return out;
}

// A request to the echo module whose written text is exactly `bytes` long
// (at least the size of the envelope with empty data).
inline nlohmann::json echoRequest(std::size_t bytes)
{
    nlohmann::json request = {{"module", "echo"}, {"event", "echo"}, {"data", ""}};
    const std::size_t frame = request.dump().size();
    request["data"] = payloadText(bytes > frame ? bytes - frame : 0);
    return request;
}

} // namespace KavriBench

#endif // KAVRI_BENCH_PAYLOAD_H
