// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TEXTENCODING_H
#define KAVRI_TEXTENCODING_H

#include <string>

namespace Kavri {

// Conversions between the local multibyte encoding (LC_CTYPE of the current C
// locale, which the library never sets), wide strings and UTF-8. Each either
// converts its whole input or returns an empty string: a result is never
// partial. The local side reads its input as a C string, up to the first NUL;
// the UTF-8 side converts every character, NULs included. A UTF-8 failure
// writes one line to std::cerr; a local one writes nothing. Where wchar_t has
// 16 bits the wide form is UTF-16.

std::string localToUtf8(const std::string &local);
std::string utf8ToLocal(const std::string &utf8);

std::wstring localToWide(const std::string &local);
std::string wideToLocal(const std::wstring &wide);

std::wstring utf8ToWide(const std::string &utf8);
std::string wideToUtf8(const std::wstring &wide);

} // namespace Kavri

#endif // KAVRI_TEXTENCODING_H
