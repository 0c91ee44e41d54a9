// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "json/jsonwriter.h"

#include "json/jsonlibraryinternals.h"
#include "json/jsonscan.h"

#include <charconv>
#include <cmath>

namespace Kavri {

namespace {

bool writeString(const std::string &text, std::string &out)
{
    static const char hex[] = "0123456789abcdef";
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    const auto *run = p;
    const auto flush = [&] { out.append(reinterpret_cast<const char *>(run), std::size_t(p - run)); };
    // Room for the string and what commonly follows it, so that a long string
    // is not copied once more by the next few bytes of the envelope.
    const std::size_t needed = out.size() + text.size() + 2;
    if (needed > out.capacity())
        out.reserve(needed + needed / 16 + 64);
    out += '"';
    for (;;) {
        p = JsonScan::skipPlain(p, end);
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c >= 0x80) {
            const std::size_t length = JsonScan::utf8SequenceLength(p, end);
            if (length == 0)
                return false;
            p += length;
            continue;
        }
        flush();
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(escaped, sizeof escaped);
        }
        }
        run = ++p;
    }
    flush();
    out += '"';
    return true;
}

template<class Integer>
void writeInteger(Integer value, std::string &out)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, std::size_t(result.ptr - buffer));
}

bool writeValue(const json &value, std::string &out)
{
    switch (value.type()) {
    case json::value_t::object: {
        const auto &members = *value.get_ptr<const json::object_t *>();
        out += '{';
        bool first = true;
        for (const auto &member : members) {
            if (!first)
                out += ',';
            first = false;
            if (!writeString(member.first, out))
                return false;
            out += ':';
            if (!writeValue(member.second, out))
                return false;
        }
        out += '}';
        return true;
    }
    case json::value_t::array: {
        const auto &elements = *value.get_ptr<const json::array_t *>();
        out += '[';
        bool first = true;
        for (const auto &element : elements) {
            if (!first)
                out += ',';
            first = false;
            if (!writeValue(element, out))
                return false;
        }
        out += ']';
        return true;
    }
    case json::value_t::string:
        return writeString(*value.get_ptr<const json::string_t *>(), out);
    case json::value_t::boolean:
        out += *value.get_ptr<const json::boolean_t *>() ? "true" : "false";
        return true;
    case json::value_t::null:
        out += "null";
        return true;
    case json::value_t::number_integer:
        writeInteger(*value.get_ptr<const json::number_integer_t *>(), out);
        return true;
    case json::value_t::number_unsigned:
        writeInteger(*value.get_ptr<const json::number_unsigned_t *>(), out);
        return true;
    case json::value_t::number_float: {
        // The library's own shortest round-trip form; it writes NaN and the
        // infinities as null.
        const double number = *value.get_ptr<const json::number_float_t *>();
        if (!std::isfinite(number)) {
            out += "null";
            return true;
        }
        char buffer[64];
        const char *last = JsonLibrary::writeDouble(buffer, buffer + sizeof buffer, number);
        out.append(buffer, std::size_t(last - buffer));
        return true;
    }
    case json::value_t::binary:
    case json::value_t::discarded:
        return false;
    }
    return false;
}

} // namespace

bool writeJsonFast(const json &value, std::string &out)
{
    return writeValue(value, out);
}

std::string writeJsonReference(const json &value)
{
    return value.dump(-1, ' ', false, json::error_handler_t::strict);
}

std::string writeJson(const json &value)
{
    std::string out;
    out.reserve(64);
    if (writeJsonFast(value, out))
        return out;
    // The library then raises its own error, message and byte index alike.
    return writeJsonReference(value);
}

} // namespace Kavri
