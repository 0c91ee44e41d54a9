// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Checks the UTF-16 form of the wide conversions; built only where wchar_t
// has 16 bits (a MinGW build run under Wine), without Qt.
#include "text/textencoding.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

// Runs tables of valid and malformed strings through the UTF-8 and wide conversions while
// std::cerr is redirected into a string stream, so that both the result and the error line can be
// compared. A mismatch is printed and counted without stopping, so the remaining rows still run.
// main puts the old buffer back before it returns and turns the count into the exit status.
static_assert(sizeof(wchar_t) == 2, "this check is for a 16-bit wchar_t");

namespace {

struct Row
{
    const char *name;
    std::string utf8;
    std::wstring wide;
};

int failures = 0;

void expect(bool ok, const char *what, const char *name)
{
    if (!ok) {
        std::printf("FAIL %s: %s\n", what, name);
        ++failures;
    }
}

// Empties the stream after reading it, so that each row sees only what its own conversions wrote.
std::string capturedCerr(std::ostringstream &text)
{
    std::string s = text.str();
    text.str(std::string());
    return s;
}

} // namespace

int main()
{
    std::ostringstream errors;
    // std::cerr holds a bare pointer to the buffer of errors, so the saved one must go back before
    // errors is destroyed.
    std::streambuf *const saved = std::cerr.rdbuf(errors.rdbuf());

    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    const Row pairs[] = {
        {"e acute", "caf\xc3\xa9", L"caf\u00e9"},
        {"beyond U+FFFF as a surrogate pair", "\xf0\x9f\x98\x80", {wchar_t(0xD83D), wchar_t(0xDE00)}},
        {"highest code point", "\xf4\x8f\xbf\xbf", {wchar_t(0xDBFF), wchar_t(0xDFFF)}},
        {"NUL inside", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const Row &row : pairs) {
        expect(Kavri::utf8ToWide(row.utf8) == row.wide, "utf8ToWide", row.name);
        expect(Kavri::wideToUtf8(row.wide) == row.utf8, "wideToUtf8", row.name);
        expect(capturedCerr(errors).empty(), "no message", row.name);
    }

    const Row badUtf8[] = {
        {"0xFF among text", "ab\xff" "cd", {}},
        {"sequence cut at the end", "ab\xf0\x9f\x98", {}},
        {"encoded surrogate", "\xed\xa0\xbd\xed\xb8\x80", {}},
    };
    for (const Row &row : badUtf8) {
        expect(Kavri::utf8ToWide(row.utf8).empty(), "utf8ToWide fails", row.name);
        // An exact match, so a second line for one failure is an error too.
        expect(capturedCerr(errors) == "bad conversion\n", "bad conversion line", row.name);
    }

    const Row badWide[] = {
        {"high surrogate at the end", {}, {L'a', wchar_t(0xD83D)}},
        {"high surrogate before a letter", {}, {wchar_t(0xD83D), L'a'}},
        {"low surrogate alone", {}, {L'a', wchar_t(0xDE00), L'b'}},
    };
    for (const Row &row : badWide) {
        expect(Kavri::wideToUtf8(row.wide).empty(), "wideToUtf8 fails", row.name);
        expect(capturedCerr(errors) == "bad conversion\n", "bad conversion line", row.name);
    }

    // The runtime's own multibyte functions, in the default C locale.
    expect(Kavri::localToWide(std::string("ab\0c", 4)) == L"ab", "localToWide", "cut at a NUL");
    expect(Kavri::wideToLocal(std::wstring(L"ab\0c", 4)) == "ab", "wideToLocal", "cut at a NUL");

    std::cerr.rdbuf(saved);
    std::printf("%s\n", failures ? "wchar16 check failed" : "wchar16 check passed");
    return failures ? 1 : 0;
}
