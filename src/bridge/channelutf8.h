// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_CHANNELUTF8_H
#define KAVRI_CHANNELUTF8_H

#include <QtCore/QStringView>

#include <cstddef>
#include <string>

namespace Kavri {

// The bytes of text.toUtf8() before the first NUL, written to the start of
// `buffer` (grown as needed, never shrunk) instead of a fresh array; gives
// their count in `length`. Gives false, leaving the text to toUtf8, when it
// holds a surrogate without its other half.
bool utf8BeforeNul(QStringView text, std::string &buffer, std::size_t &length);
// The same of the text in the swapped form, traded back as it is converted:
// one pass and no swapped copy of the text.
bool utf8OfSwappedBeforeNul(QStringView text, std::string &buffer, std::size_t &length);

} // namespace Kavri

#endif // KAVRI_CHANNELUTF8_H
