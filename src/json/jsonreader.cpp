// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "json/jsonreader.h"

#include "json/jsonlibraryinternals.h"
#include "json/jsonscan.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace Kavri {

NestingTooDeep::NestingTooDeep()
    : std::runtime_error("nesting deeper than " + std::to_string(MaxNestingDepth) + " levels")
{
}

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

// The elements of the arrays being read, per thread, kept across documents
// up to this many.
constexpr std::size_t KeptPendingElements = 4096;

std::vector<json> &pendingElements()
{
    thread_local std::vector<json> elements;
    return elements;
}

// A recursive descent over the bytes that gives up, rather than reports, at
// the first thing it does not take: the library's parser then reads the same
// bytes and raises its own error. Recursion is bounded by MaxNestingDepth.
class FastReader
{
public:
    FastReader(const char *begin, const char *end)
        : p(reinterpret_cast<const unsigned char *>(begin)), end(reinterpret_cast<const unsigned char *>(end)),
          pending(pendingElements())
    {
    }

    ~FastReader()
    {
        pending.clear();
        // A stack that a big document grew is given back rather than kept.
        if (pending.capacity() > KeptPendingElements)
            std::vector<json>().swap(pending);
    }

    FastReader(const FastReader &) = delete;
    FastReader &operator=(const FastReader &) = delete;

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
        for (;;) {
            if (p == end || *p != '"')
                return false;
            ++p;
            const char *keyText;
            std::size_t keyLength;
            if (!stringSpan(keyText, keyLength))
                return false;
            skipWhitespace();
            if (p == end || *p != ':')
                return false;
            ++p;
            skipWhitespace();
            // Keys that arrive in order go in at the end without a search. A
            // repeated key keeps its place and takes the later value, as with
            // the library's builder.
            const std::size_t count = members.size();
            json &member = members.try_emplace(members.end(), std::string(keyText, keyLength))->second;
            if (members.size() == count)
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
        skipWhitespace();
        if (p != end && *p == ']') {
            ++p;
            --depth;
            return true;
        }
        // Elements wait on the shared stack, so that the array is allocated
        // once, at its final size, instead of growing in steps.
        const std::size_t first = pending.size();
        for (;;) {
            if (p != end && (*p == '[' || *p == '{')) {
                // Its own elements may move the stack while it is read.
                json element;
                if (!value(element))
                    return false;
                pending.push_back(std::move(element));
            } else {
                pending.emplace_back();
                if (!value(pending.back()))
                    return false;
            }
            skipWhitespace();
            if (p == end)
                return false;
            if (*p == ']') {
                ++p;
                --depth;
                auto &elements = *out.get_ptr<json::array_t *>();
                elements.reserve(pending.size() - first);
                std::move(pending.begin() + std::ptrdiff_t(first), pending.end(), std::back_inserter(elements));
                pending.resize(first);
                return true;
            }
            if (*p != ',')
                return false;
            ++p;
            skipWhitespace();
        }
    }

    // After the opening quotation mark; replaces `out`. A string without
    // escapes is copied once at its final size; one with escapes is decoded
    // into a buffer kept across strings first, so it does not grow in steps.
    bool string(std::string &out)
    {
        const char *text;
        std::size_t length;
        if (!stringSpan(text, length))
            return false;
        out.assign(text, length);
        return true;
    }

    // The same, giving the decoded bytes in place: in the input where the
    // string has no escapes, else in the scratch buffer until the next string.
    bool stringSpan(const char *&text, std::size_t &length)
    {
        const unsigned char *run = p;
        if (!skipUnescaped())
            return false;
        if (*p == '"') {
            text = reinterpret_cast<const char *>(run);
            length = std::size_t(p - run);
            ++p;
            return true;
        }
        scratch.assign(reinterpret_cast<const char *>(run), std::size_t(p - run));
        for (;;) {
            // At a backslash.
            ++p;
            if (!escape(scratch))
                return false;
            run = p;
            if (!skipUnescaped())
                return false;
            scratch.append(reinterpret_cast<const char *>(run), std::size_t(p - run));
            if (*p == '"') {
                ++p;
                text = scratch.data();
                length = scratch.size();
                return true;
            }
        }
    }

    // Advances over plain text and well-formed UTF-8 to the next quotation
    // mark or backslash; false at anything the library refuses in a string.
    bool skipUnescaped()
    {
        for (;;) {
            p = JsonScan::skipPlain(p, end);
            if (p == end)
                return false;
            const unsigned char c = *p;
            if (c == '"' || c == '\\')
                return true;
            if (c < 0x20)
                return false;
            // Text beyond Latin runs in multi-byte sequences; take them on
            // without a word-wide look in between.
            do {
                const std::size_t length = JsonScan::utf8SequenceLength(p, end);
                if (length == 0)
                    return false;
                p += length;
            } while (p != end && *p >= 0x80);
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
        char bytes[4];
        std::size_t length;
        if (cp < 0x80) {
            bytes[0] = char(cp);
            length = 1;
        } else if (cp < 0x800) {
            bytes[0] = char(0xC0 | (cp >> 6));
            bytes[1] = char(0x80 | (cp & 0x3F));
            length = 2;
        } else if (cp < 0x10000) {
            bytes[0] = char(0xE0 | (cp >> 12));
            bytes[1] = char(0x80 | ((cp >> 6) & 0x3F));
            bytes[2] = char(0x80 | (cp & 0x3F));
            length = 3;
        } else {
            bytes[0] = char(0xF0 | (cp >> 18));
            bytes[1] = char(0x80 | ((cp >> 12) & 0x3F));
            bytes[2] = char(0x80 | ((cp >> 6) & 0x3F));
            bytes[3] = char(0x80 | (cp & 0x3F));
            length = 4;
        }
        out.append(bytes, length);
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
            // Up to 19 digits always fit; only the 20th can overflow.
            constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
            const std::ptrdiff_t count = digitsEnd - digits;
            std::uint64_t magnitude = 0;
            bool fits = count <= 20;
            const unsigned char *safeEnd = digits + std::min<std::ptrdiff_t>(count, 19);
            for (const unsigned char *d = digits; d != safeEnd; ++d)
                magnitude = magnitude * 10 + unsigned(*d - '0');
            if (fits && count == 20) {
                const unsigned digit = digits[19] - '0';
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
        const json::number_float_t number = toDouble(reinterpret_cast<const char *>(start),
                                                     reinterpret_cast<const char *>(p));
        // The library refuses a number that overflows to infinity.
        if (!std::isfinite(number))
            return false;
        out = number;
        return true;
    }

    // The library's lexer gives strtod the text with the locale's decimal
    // point. from_chars gives the same correctly rounded value, without a
    // locale look-up and a copy per number, whenever strtod would read the
    // whole text in the usual rounding mode: the point is one character that
    // cannot be part of a number. Everything else, overflow and underflow
    // included, takes the lexer's own path.
    json::number_float_t toDouble(const char *first, const char *last)
    {
        if (fromCharsAgrees < 0)
            fromCharsAgrees = fromCharsAgreesWithStrtod();
        if (fromCharsAgrees) {
            json::number_float_t number;
            const std::from_chars_result result = std::from_chars(first, last, number);
            if (result.ec == std::errc() && result.ptr == last)
                return number;
        }
        return strtodLikeTheLexer(first, last);
    }

    static bool fromCharsAgreesWithStrtod()
    {
        if (std::fegetround() != FE_TONEAREST)
            return false;
        const std::lconv *locale = std::localeconv();
        const char *point = locale->decimal_point == nullptr ? "." : locale->decimal_point;
        const unsigned char c = static_cast<unsigned char>(point[0]);
        return c != '\0' && point[1] == '\0' && !isDigit(c) && c != '+' && c != '-' && c != 'e' && c != 'E';
    }

    static json::number_float_t strtodLikeTheLexer(const char *first, const char *last)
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
    // Unknown (-1) until the first floating-point number.
    int fromCharsAgrees = -1;
    std::string scratch;
    std::vector<json> &pending;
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
