// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_JSONSCAN_H
#define KAVRI_JSONSCAN_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Kavri {
namespace JsonScan {

// Both the reader and the writer treat a string byte specially only when it
// is a quotation mark, a backslash, a control character or part of a
// multi-byte sequence; everything else is copied in runs.
inline bool isPlain(unsigned char c)
{
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// Whether any of eight bytes may not be plain. A word may be reported as
// special when it is not (the carries of the subtraction spill over); never
// the other way round, so a bytewise step after it decides.
inline bool specialBytes(std::uint64_t w)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t quote = w ^ (ones * '"');
    const std::uint64_t backslash = w ^ (ones * '\\');
    const std::uint64_t special = w | ((w - ones * 0x20) & ~w) | ((quote - ones) & ~quote)
        | ((backslash - ones) & ~backslash);
    return (special & highs) != 0;
}

// Skips plain bytes, eight at a time where it can.
inline const unsigned char *skipPlain(const unsigned char *p, const unsigned char *end)
{
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (specialBytes(w))
            break;
        p += 8;
    }
    while (p != end && isPlain(*p))
        ++p;
    return p;
}

// The length of the well-formed UTF-8 sequence (RFC 3629: no overlong forms,
// no surrogates, nothing above U+10FFFF) that starts at p with a byte of 0x80
// or more, or 0 where there is none.
inline std::size_t utf8SequenceLength(const unsigned char *p, const unsigned char *end)
{
    const auto in = [](unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; };
    const std::ptrdiff_t left = end - p;
    const unsigned char c = p[0];
    if (in(c, 0xC2, 0xDF))
        return left >= 2 && in(p[1], 0x80, 0xBF) ? 2 : 0;
    if (in(c, 0xE0, 0xEF)) {
        if (left < 3)
            return 0;
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
        return in(p[1], lo, hi) && in(p[2], 0x80, 0xBF) ? 3 : 0;
    }
    if (in(c, 0xF0, 0xF4)) {
        if (left < 4)
            return 0;
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
        return in(p[1], lo, hi) && in(p[2], 0x80, 0xBF) && in(p[3], 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

} // namespace JsonScan
} // namespace Kavri

#endif // KAVRI_JSONSCAN_H
