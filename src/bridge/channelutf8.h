// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_CHANNELUTF8_H
#define KAVRI_CHANNELUTF8_H

#include <QtCore/QString>

#include <cstddef>
#include <string>

namespace Kavri {

// The bytes of text.toUtf8() before the first NUL, written to the start of
// `buffer` (grown as needed, never shrunk) instead of a fresh array; gives
// their count in `length`. Gives false, leaving the text to toUtf8, when it
// holds a surrogate without its other half.
bool utf8BeforeNul(const QString &text, std::string &buffer, std::size_t &length);

} // namespace Kavri

#endif // KAVRI_CHANNELUTF8_H
