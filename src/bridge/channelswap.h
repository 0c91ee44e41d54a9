// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_CHANNELSWAP_H
#define KAVRI_CHANNELSWAP_H

#include <QtCore/QString>

namespace Kavri {

// The web channel carries a page's envelope as a string inside its own JSON
// message, so every quote and backslash of the envelope arrives escaped, and
// Qt 6's JSON parser leaves its fast path for any string holding an escape.
// The swapped form trades them for two private-use characters that JSON
// never escapes: '"' <-> U+E000 and '\\' <-> U+E001. Swapping is its own
// inverse, so a text that holds U+E000 or U+E001 still comes back whole; it
// merely takes the slow path again.
constexpr char16_t SwappedQuote = 0xE000;
constexpr char16_t SwappedBackslash = 0xE001;

// One unit of a text with '"' and SwappedQuote, '\\' and SwappedBackslash traded.
constexpr char16_t swappedUnit(char16_t c)
{
    switch (c) {
    case u'"':
        return SwappedQuote;
    case SwappedQuote:
        return u'"';
    case u'\\':
        return SwappedBackslash;
    case SwappedBackslash:
        return u'\\';
    default:
        return c;
    }
}

// The text with '"' and SwappedQuote, '\\' and SwappedBackslash traded.
QString swapChannelText(const QString &text);

// Whether a client should send requests in the swapped form to a host built
// with this Qt major version. Qt 6's channel reads an escaped string slowly,
// so there the form pays for its swap; Qt 5's reads escapes at full speed,
// and the swap only adds its own cost (1.2x the GUI time at 1 MB).
constexpr bool channelPrefersSwappedForm(int qtMajor)
{
    return qtMajor >= 6;
}

} // namespace Kavri

#endif // KAVRI_CHANNELSWAP_H
