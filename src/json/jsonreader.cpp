// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "json/jsonreader.h"

#include "bridge/channeltext.h"
#include "json/jsonlibraryinternals.h"
#include "json/jsonscan.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace Kavri {

namespace {

// The library's own DOM builder with a depth guard in front; parsing stays
// exactly json::parse (strict, no comments, later duplicate keys win).
class DepthLimitedBuilder
{
public:
    explicit DepthLimitedBuilder(json &result) : dom(result, true) {}

    bool null() { return dom.null(); }
    bool boolean(bool v) { return dom.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t &s) { return dom.number_float(v, s); }
    bool string(json::string_t &v) { return dom.string(v); }
    bool binary(json::binary_t &v) { return dom.binary(v); }
    bool key(json::string_t &v) { return dom.key(v); }
    bool start_object(std::size_t n)
    {
        enter();
        return dom.start_object(n);
    }
    bool end_object()
    {
        --depth;
        return dom.end_object();
    }
    bool start_array(std::size_t n)
    {
        enter();
        return dom.start_array(n);
    }
    bool end_array()
    {
        --depth;
        return dom.end_array();
    }
    template<class Exception>
    bool parse_error(std::size_t position, const std::string &token, const Exception &ex)
    {
        return dom.parse_error(position, token, ex);
    }

private:
    void enter()
    {
        if (++depth > MaxNestingDepth)
            throw NestingTooDeep();
    }

    JsonLibrary::DomBuilder dom;
    int depth = 0;
};

// A recursive descent over the bytes that gives up, rather than reports, at
// the first thing it does not take: the library's parser then reads the same
// bytes and raises its own error. Recursion is bounded by MaxNestingDepth.
class FastReader
{
public:
    FastReader(const char *begin, const char *end)
        : p(reinterpret_cast<const unsigned char *>(begin)), end(reinterpret_cast<const unsigned char *>(end))
    {
    }

    bool document(json &result)
    {
        if (p != end && *p == 0xEF) {
            if (end - p < 3 || p[1] != 0xBB || p[2] != 0xBF)
                return false;
            p += 3;
        }
        skipWhitespace();
        if (!value(result))
            return false;
        skipWhitespace();
        // The library's lexer takes a NUL byte for the end of the input.
        return p == end || *p == '\0';
    }

private:
    static bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

    void skipWhitespace()
    {
        while (p != end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
    }

    bool value(json &out)
    {
        if (p == end)
            return false;
        switch (*p) {
        case '{':
            return object(out);
        case '[':
            return array(out);
        case '"':
            ++p;
            out = json::value_t::string;
            return string(*out.get_ptr<json::string_t *>());
        case 't':
            out = true;
            return literal("true", 4);
        case 'f':
            out = false;
            return literal("false", 5);
        case 'n':
            out = nullptr;
            return literal("null", 4);
        default:
            return number(out);
        }
    }

    bool literal(const char *text, std::ptrdiff_t length)
    {
        if (end - p < length || std::memcmp(p, text, std::size_t(length)) != 0)
            return false;
        p += length;
        return true;
    }

    bool object(json &out)
    {
        if (++depth > MaxNestingDepth)
            return false;
        ++p;
        out = json::value_t::object;
        auto &members = *out.get_ptr<json::object_t *>();
        skipWhitespace();
        if (p != end && *p == '}') {
            ++p;
            --depth;
            return true;
        }
        std::string key;
        for (;;) {
            if (p == end || *p != '"')
                return false;
            ++p;
            key.clear();
            if (!string(key))
                return false;
            skipWhitespace();
            if (p == end || *p != ':')
                return false;
            ++p;
            skipWhitespace();
            // A repeated key replaces the earlier value, as the library's
            // builder does.
            json &member = members[key];
            member = nullptr;
            if (!value(member))
                return false;
            skipWhitespace();
            if (p == end)
                return false;
            if (*p == '}') {
                ++p;
                --depth;
                return true;
            }
            if (*p != ',')
                return false;
            ++p;
            skipWhitespace();
        }
    }

    bool array(json &out)
    {
        if (++depth > MaxNestingDepth)
            return false;
        ++p;
        out = json::value_t::array;
        auto &elements = *out.get_ptr<json::array_t *>();
        skipWhitespace();
        if (p != end && *p == ']') {
            ++p;
            --depth;
            return true;
        }
        for (;;) {
            elements.emplace_back();
            if (!value(elements.back()))
                return false;
            skipWhitespace();
            if (p == end)
                return false;
            if (*p == ']') {
                ++p;
                --depth;
                return true;
            }
            if (*p != ',')
                return false;
            ++p;
            skipWhitespace();
        }
    }

    // After the opening quotation mark.
    bool string(std::string &out)
    {
        const unsigned char *run = p;
        for (;;) {
            p = JsonScan::skipPlain(p, end);
            if (p == end)
                return false;
            const unsigned char c = *p;
            if (c == '"') {
                out.append(reinterpret_cast<const char *>(run), std::size_t(p - run));
                ++p;
                return true;
            }
            if (c == '\\') {
                out.append(reinterpret_cast<const char *>(run), std::size_t(p - run));
                ++p;
                if (!escape(out))
                    return false;
                run = p;
                continue;
            }
            if (c < 0x20)
                return false;
            const std::size_t length = JsonScan::utf8SequenceLength(p, end);
            if (length == 0)
                return false;
            p += length;
        }
    }

    // After the backslash.
    bool escape(std::string &out)
    {
        if (p == end)
            return false;
        switch (*p++) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': break;
        default: return false;
        }
        std::uint32_t codepoint;
        if (!hex4(codepoint))
            return false;
        if (codepoint >= 0xDC00 && codepoint <= 0xDFFF)
            return false;
        if (codepoint >= 0xD800 && codepoint <= 0xDBFF) {
            std::uint32_t low;
            if (end - p < 2 || p[0] != '\\' || p[1] != 'u')
                return false;
            p += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            codepoint = 0x10000 + ((codepoint - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, codepoint);
        return true;
    }

    bool hex4(std::uint32_t &out)
    {
        if (end - p < 4)
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = *p++;
            std::uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            out = out * 16 + digit;
        }
        return true;
    }

    static void appendUtf8(std::string &out, std::uint32_t cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    bool number(json &out)
    {
        const unsigned char *start = p;
        const bool negative = *p == '-';
        if (negative)
            ++p;
        if (p == end || !isDigit(*p))
            return false;
        const unsigned char *digits = p;
        if (*p == '0')
            ++p;
        else
            while (p != end && isDigit(*p))
                ++p;
        const unsigned char *digitsEnd = p;
        bool integral = true;
        if (p != end && *p == '.') {
            integral = false;
            ++p;
            if (p == end || !isDigit(*p))
                return false;
            while (p != end && isDigit(*p))
                ++p;
        }
        if (p != end && (*p == 'e' || *p == 'E')) {
            integral = false;
            ++p;
            if (p != end && (*p == '+' || *p == '-'))
                ++p;
            if (p == end || !isDigit(*p))
                return false;
            while (p != end && isDigit(*p))
                ++p;
        }
        if (integral) {
            // Integers that do not fit 64 bits become doubles, as with the
            // library's strtoull/strtoll and their ERANGE.
            constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
            std::uint64_t magnitude = 0;
            bool fits = true;
            for (const unsigned char *d = digits; d != digitsEnd && fits; ++d) {
                const unsigned digit = *d - '0';
                if (magnitude > (max - digit) / 10)
                    fits = false;
                else
                    magnitude = magnitude * 10 + digit;
            }
            if (fits && !negative) {
                out = json::number_unsigned_t(magnitude);
                return true;
            }
            constexpr std::uint64_t minMagnitude = std::uint64_t(1) << 63;
            if (fits && magnitude <= minMagnitude) {
                out = magnitude == minMagnitude ? std::numeric_limits<json::number_integer_t>::min()
                                                : -json::number_integer_t(magnitude);
                return true;
            }
        }
        const json::number_float_t number = toDouble(start, p);
        // The library refuses a number that overflows to infinity.
        if (!std::isfinite(number))
            return false;
        out = number;
        return true;
    }

    // strtod on the text with the locale's decimal point, exactly as the
    // library's lexer hands it over.
    static json::number_float_t toDouble(const unsigned char *first, const unsigned char *last)
    {
        const std::lconv *locale = std::localeconv();
        const char point = locale->decimal_point == nullptr ? '.' : *locale->decimal_point;
        char small[64];
        std::string large;
        const std::size_t length = std::size_t(last - first);
        char *text = small;
        if (length >= sizeof small) {
            large.resize(length + 1);
            text = &large[0];
        }
        for (std::size_t i = 0; i < length; ++i)
            text[i] = first[i] == '.' ? point : char(first[i]);
        text[length] = '\0';
        return std::strtod(text, nullptr);
    }

    const unsigned char *p;
    const unsigned char *const end;
    int depth = 0;
};

} // namespace

bool readJsonFast(const char *begin, const char *end, json &result)
{
    return FastReader(begin, end).document(result);
}

json readJsonReference(const char *begin, const char *end)
{
    json result;
    DepthLimitedBuilder builder(result);
    JsonLibrary::saxParse(begin, end, &builder);
    return result;
}

json readJson(const char *begin, const char *end)
{
    json result;
    if (readJsonFast(begin, end, result))
        return result;
    return readJsonReference(begin, end);
}

} // namespace Kavri
