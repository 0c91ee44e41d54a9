// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/channelutf8.h"

#include "bridge/channelswap.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Kavri {

namespace {

// Converts UTF-16 to UTF-8 in a reusable buffer, stopping at the first NUL. Both entry points
// share convert, whose template flag says whether to trade the swapped characters back on the way.
// Its loop alternates between copyAscii, which takes blocks of eight plain characters where SSE2
// is available, and a step that encodes one code point. Room for the worst case is made first, so
// the writes need no bounds checks. What follows the NUL is not looked at, so a lone surrogate
// there causes no failure.
bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Copies the run of ASCII characters other than NUL at the start, eight at a
// time; the caller's loop takes the rest one by one. Unswapping, the quote
// and the backslash are left to it too.
template<bool Unswap>
void copyAscii(const char16_t *&p, const char16_t *end, char *&out)
{
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    // A unit with any of these bits set is 0x80 or above.
    const __m128i nonAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i quote = _mm_set1_epi16(short(u'"'));
    const __m128i backslash = _mm_set1_epi16(short(u'\\'));
    while (end - p >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, nonAscii), zero);
        __m128i stop = _mm_cmpeq_epi16(units, zero);
        if (Unswap)
            stop = _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash)));
        // A block goes whole or not at all. With an é at index 3, the caller takes units 0 to 3
        // singly, retrying here before each, and blocks resume at index 4.
        if (_mm_movemask_epi8(_mm_andnot_si128(stop, ascii)) != 0xFFFF)
            return;
        // Packing narrows each unit to a byte, and only the low eight bytes are stored.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(units, units));
        p += 8;
        out += 8;
    }
#else
    (void)p;
    (void)end;
    (void)out;
#endif
}

template<bool Unswap>
bool convert(QStringView text, std::string &buffer, std::size_t &length)
{
    const auto *p = reinterpret_cast<const char16_t *>(text.utf16());
    const auto *end = p + text.size();
    // At most three bytes per unit: a pair of units makes four.
    const std::size_t room = std::size_t(text.size()) * 3;
    // Growing only when needed spares resize() from filling the room with zeros on each call;
    // bytes past length may be left from an earlier text.
    if (buffer.size() < room)
        buffer.resize(room);
    char *const start = &buffer[0];
    char *out = start;
    while (p != end) {
        copyAscii<Unswap>(p, end, out);
        if (p == end)
            break;
        // Traded before the length is chosen, because it changes: U+E000 becomes a one-byte quote,
        // and a raw quote becomes the three bytes EE 80 80. Surrogates are not traded, so p[1] can
        // be read as it is below.
        const char16_t c = Unswap ? swappedUnit(*p) : *p;
        if (c == 0)
            break;
        if (c < 0x80) {
            *out++ = char(c);
            ++p;
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
            ++p;
        } else if (isHighSurrogate(c)) {
            // The count is tested first, so that p[1] is not read past the end.
            if (end - p < 2 || !isLowSurrogate(p[1]))
                return false;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
            const std::uint32_t cp = 0x10000 + ((std::uint32_t(c) - 0xD800) << 10) + (std::uint32_t(p[1]) - 0xDC00);
            *out++ = char(0xF0 | (cp >> 18));
            *out++ = char(0x80 | ((cp >> 12) & 0x3F));
            *out++ = char(0x80 | ((cp >> 6) & 0x3F));
            *out++ = char(0x80 | (cp & 0x3F));
            p += 2;
        } else if (isLowSurrogate(c)) {
            // A low half that follows its high half was consumed with it above, so one met here
            // stands alone.
            return false;
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
            ++p;
        }
    }
    length = std::size_t(out - start);
    return true;
}

} // namespace

bool utf8BeforeNul(QStringView text, std::string &buffer, std::size_t &length)
{
    return convert<false>(text, buffer, length);
}

bool utf8OfSwappedBeforeNul(QStringView text, std::string &buffer, std::size_t &length)
{
    return convert<true>(text, buffer, length);
}

} // namespace Kavri
