// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "text/textencoding.h"

#include <algorithm>
#include <cwchar>
#include <iostream>
#include <stdexcept>

// std::wstring_convert and the <codecvt> facets are deprecated since C++17
// without a standard replacement; this file is their only user, so the
// warning is silenced here and nowhere else.
#if defined(_MSC_VER)
#pragma warning(push)
#pragma warning(disable : 4996)
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif

#include <codecvt>
#include <locale>

namespace Kavri {

namespace {

constexpr std::size_t conversionError = static_cast<std::size_t>(-1);

// The runtime functions read up to the first NUL: the local form is a C
// string. The measuring pass may move the state, so the real pass starts
// afresh; its limit leaves room for the terminator so that a closing shift
// sequence is never cut off.
template <typename To, typename From, typename Convert>
std::basic_string<To> convertLocal(const std::basic_string<From> &in, Convert convert)
{
    std::mbstate_t state{};
    const From *source = in.c_str();
    const std::size_t count = convert(nullptr, &source, 0, &state);
    if (count == conversionError)
        return {};
    std::basic_string<To> result(count + 1, To());
    state = std::mbstate_t{};
    source = in.c_str();
    const std::size_t written = convert(&result[0], &source, count + 1, &state);
    if (written == conversionError)
        return {};
    result.resize(written);
    return result;
}

const char badConversion[] = "bad conversion";

// The standard libraries word a failed conversion differently; the one line
// that the library writes has a single text everywhere.
void reportFailure(const std::exception &error)
{
    if (dynamic_cast<const std::range_error *>(&error))
        std::cerr << badConversion << std::endl;
    else
        std::cerr << error.what() << std::endl;
}

// ED A0..BF starts an encoded surrogate, which is not UTF-8 but which the
// facets decode into a lone surrogate. 0xED never continues a sequence.
bool hasEncodedSurrogate(const std::string &utf8)
{
    for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
        if (static_cast<unsigned char>(utf8[i]) == 0xED
            && static_cast<unsigned char>(utf8[i + 1]) >= 0xA0)
            return true;
    }
    return false;
}

bool isSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// libstdc++ stops quietly before a sequence cut off at the end of the input
// (a trailing lead byte, or a high surrogate without its partner) and returns
// what came before; only the converted count shows it.
template <typename Facet>
std::wstring decodeUtf8(const std::string &utf8)
{
    std::wstring_convert<Facet> converter;
    std::wstring wide = converter.from_bytes(utf8);
    if (converter.converted() != utf8.size())
        throw std::range_error(badConversion);
    return wide;
}

template <typename Facet>
std::string encodeUtf8(const std::wstring &wide)
{
    std::wstring_convert<Facet> converter;
    std::string utf8 = converter.to_bytes(wide);
    if (converter.converted() != wide.size())
        throw std::range_error(badConversion);
    return utf8;
}

} // namespace

std::string localToUtf8(const std::string &local)
{
    return wideToUtf8(localToWide(local));
}

std::string utf8ToLocal(const std::string &utf8)
{
    return wideToLocal(utf8ToWide(utf8));
}

std::wstring localToWide(const std::string &local)
{
    return convertLocal<wchar_t>(local, [](wchar_t *dst, const char **src, std::size_t len,
                                           std::mbstate_t *state) {
        return std::mbsrtowcs(dst, src, len, state);
    });
}

std::string wideToLocal(const std::wstring &wide)
{
    return convertLocal<char>(wide, [](char *dst, const wchar_t **src, std::size_t len,
                                       std::mbstate_t *state) {
        return std::wcsrtombs(dst, src, len, state);
    });
}

// A 16-bit wchar_t holds UTF-16: codecvt_utf8 puts each code point in one
// unit, which cannot hold one beyond U+FFFF, so that form converts through
// surrogate pairs.

std::wstring utf8ToWide(const std::string &utf8)
{
    std::wstring result;
    try {
        if (hasEncodedSurrogate(utf8))
            throw std::range_error(badConversion);
        if constexpr (sizeof(wchar_t) == 2)
            result = decodeUtf8<std::codecvt_utf8_utf16<wchar_t>>(utf8);
        else
            result = decodeUtf8<std::codecvt_utf8<wchar_t>>(utf8);
    } catch (const std::exception &error) {
        reportFailure(error);
    }
    return result;
}

std::string wideToUtf8(const std::wstring &wide)
{
    std::string result;
    try {
        if constexpr (sizeof(wchar_t) == 2) {
            result = encodeUtf8<std::codecvt_utf8_utf16<wchar_t>>(wide);
        } else {
            // codecvt_utf8 would encode a lone surrogate, giving bytes that
            // are not UTF-8.
            if (std::any_of(wide.begin(), wide.end(), isSurrogate))
                throw std::range_error(badConversion);
            result = encodeUtf8<std::codecvt_utf8<wchar_t>>(wide);
        }
    } catch (const std::exception &error) {
        reportFailure(error);
    }
    return result;
}

} // namespace Kavri

#if defined(_MSC_VER)
#pragma warning(pop)
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
