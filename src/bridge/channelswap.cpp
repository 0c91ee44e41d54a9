// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/channelswap.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Kavri {

QString swapChannelText(const QString &text)
{
    QString result(text.size(), Qt::Uninitialized);
    const auto *p = reinterpret_cast<const char16_t *>(text.constData());
    const auto *end = p + text.size();
    auto *out = reinterpret_cast<char16_t *>(result.data());
#ifdef __SSE2__
    // Most of a large text is payload without any of the four: eight units
    // at a time are copied unless one of them is.
    const __m128i quote = _mm_set1_epi16(short(u'"'));
    const __m128i backslash = _mm_set1_epi16(short(u'\\'));
    const __m128i privateUse = _mm_set1_epi16(short(SwappedQuote));
    const __m128i lowBitClear = _mm_set1_epi16(short(0xFFFE));
    while (end - p >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash)),
            _mm_cmpeq_epi16(_mm_and_si128(units, lowBitClear), privateUse));
        if (_mm_movemask_epi8(hit) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), units);
        } else {
            for (int i = 0; i < 8; ++i)
                out[i] = swappedUnit(p[i]);
        }
        p += 8;
        out += 8;
    }
#endif
    while (p != end)
        *out++ = swappedUnit(*p++);
    return result;
}

} // namespace Kavri
