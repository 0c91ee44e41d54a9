// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The text encoding helpers with arbitrary bytes and wide characters, under
// the C locale and a UTF-8 one. Whatever the input, a conversion either
// round-trips or yields an empty string, never a partial or invalid one.
#include "text/textencoding.h"

#include <nlohmann/json.hpp>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

// The JSON library validates strictly (no surrogates, no overlong forms).
bool isUtf8(const std::string &bytes)
{
    try {
        (void)nlohmann::json(bytes).dump();
        return true;
    } catch (const nlohmann::json::type_error &) {
        return false;
    }
}

void checkUtf8Side(const std::string &bytes)
{
    const std::wstring wide = Kavri::utf8ToWide(bytes);
    if (isUtf8(bytes)) {
        if (Kavri::wideToUtf8(wide) != bytes)
            fail("valid UTF-8 did not round-trip through the wide form");
    } else if (!wide.empty()) {
        fail("invalid UTF-8 gave a wide string");
    }
}

void checkWideSide(const std::wstring &wide)
{
    const std::string utf8 = Kavri::wideToUtf8(wide);
    if (!isUtf8(utf8))
        fail("wideToUtf8 produced invalid UTF-8");
    if (!utf8.empty() && Kavri::utf8ToWide(utf8) != wide)
        fail("wide text did not round-trip through UTF-8");
}

// The runtime's multibyte functions read up to the first NUL, so only that
// much of a local text takes part.
void checkLocalSide(const std::string &bytes)
{
    const std::string text = bytes.substr(0, bytes.find('\0'));
    const std::wstring wide = Kavri::localToWide(bytes);
    if (!wide.empty() && Kavri::wideToLocal(wide) != text)
        fail("local text did not round-trip through the wide form");
    const std::string utf8 = Kavri::localToUtf8(bytes);
    if (!isUtf8(utf8))
        fail("localToUtf8 produced invalid UTF-8");
    if (!utf8.empty() && Kavri::utf8ToLocal(utf8) != text)
        fail("local text did not round-trip through UTF-8");
}

std::ostringstream discarded;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Failed UTF-8 conversions report on std::cerr; thousands a second would
    // drown libFuzzer's own output.
    std::cerr.rdbuf(discarded.rdbuf());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::setlocale(LC_CTYPE, (data[0] & 1) ? "C.UTF-8" : "C");
    const std::string bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    std::wstring wide((size - 1) / sizeof(wchar_t), L'\0');
    std::memcpy(&wide[0], data + 1, wide.size() * sizeof(wchar_t));

    checkUtf8Side(bytes);
    checkWideSide(wide);
    checkLocalSide(bytes);
    discarded.str(std::string());
    return 0;
}
