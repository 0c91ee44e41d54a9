// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "json/jsonwriter.h"

#include "json/jsonlibraryinternals.h"
#include "json/jsonscan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <cmath>

namespace Kavri {

namespace {

// Appends to a string through a raw cursor: room is made once per value or
// string instead of being checked for every byte, and grows geometrically.
class Output
{
public:
    // Writes from `from` on; the string's whole size is room to write in.
    Output(std::string &text, std::size_t from) : text(text)
    {
        // With `from` 100 and a size of 100, the string grows to max(200, 164) = 200; an empty one
        // gets 64. A reused buffer that already has 64 bytes to spare is not touched, so its old
        // bytes are neither cleared nor moved.
        if (text.size() < from + 64)
            text.resize(std::max<std::size_t>(from * 2, from + 64));
        cursor = &text[0] + from;
        limit = &text[0] + text.size();
    }

    // Two copies would share one string, and growth through either could leave the other's
    // pointers dangling.
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    // Counted from the start of the string, so bytes that stood before `from` are included.
    std::size_t written() const { return std::size_t(cursor - text.data()); }

    // May move the storage: a copy of `cursor` or `limit` taken earlier is stale afterwards.
    void ensure(std::size_t room)
    {
        if (std::size_t(limit - cursor) < room)
            grow(room);
    }

    void put(char c)
    {
        ensure(1);
        *cursor++ = c;
    }

    // Only after ensure().
    void putUnchecked(char c) { *cursor++ = c; }
    void putUnchecked(const void *bytes, std::size_t length)
    {
        std::memcpy(cursor, bytes, length);
        cursor += length;
    }

    char *cursor;
    char *limit;

private:
    void grow(std::size_t room)
    {
        // The offset has to be taken before the resize, which may reallocate and invalidate both
        // pointers.
        const std::size_t used = std::size_t(cursor - text.data());
        // Doubling alone may not suffice: with size 64, 60 bytes used and 200 wanted, it gives
        // 128, so used + room + 64 = 324 wins.
        text.resize(std::max(text.size() * 2, used + room + 64));
        cursor = &text[0] + used;
        limit = &text[0] + text.size();
    }

    std::string &text;
};

// Gives false at the first malformed UTF-8 sequence; the opening quotation mark and the text
// before it stay in the output, so the caller must discard them.
bool writeString(const std::string &value, Output &out)
{
    static const char hex[] = "0123456789abcdef";
    const auto *p = reinterpret_cast<const unsigned char *>(value.data());
    const auto *end = p + value.size();
    // Room for the string as it stands and the envelope that commonly follows
    // it; only escapes need more.
    out.ensure(value.size() + 2);
    // From here on there is room for one output byte per unread input byte plus the closing
    // quotation mark. Plain runs and UTF-8 sequences are copied one for one, which is why they go
    // unchecked.
    out.putUnchecked('"');
    for (;;) {
        // Plain text moves eight bytes at a time, checked as it goes.
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (JsonScan::specialBytes(w))
                break;
            out.putUnchecked(&w, 8);
            p += 8;
        }
        // Handles the tail of fewer than eight bytes and finds the exact special byte in a
        // reported word; after a false report it simply runs on to the next byte that is not
        // plain.
        while (p != end && JsonScan::isPlain(*p))
            out.putUnchecked(char(*p++));
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c >= 0x80) {
            const std::size_t length = JsonScan::utf8SequenceLength(p, end);
            if (length == 0)
                return false;
            out.putUnchecked(p, length);
            p += length;
            continue;
        }
        // An escape takes up to six bytes for the one reserved; the rest of
        // the string and the closing quotation mark keep theirs.
        out.ensure(6 + std::size_t(end - p));
        // Only a quotation mark, a backslash or a byte below 0x20 gets here.
        switch (c) {
        case '"': out.putUnchecked("\\\"", 2); break;
        case '\\': out.putUnchecked("\\\\", 2); break;
        case '\b': out.putUnchecked("\\b", 2); break;
        case '\f': out.putUnchecked("\\f", 2); break;
        case '\n': out.putUnchecked("\\n", 2); break;
        case '\r': out.putUnchecked("\\r", 2); break;
        case '\t': out.putUnchecked("\\t", 2); break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.putUnchecked(escaped, sizeof escaped);
        }
        }
        ++p;
    }
    out.putUnchecked('"');
    return true;
}

template<class Integer>
void writeInteger(Integer value, Output &out)
{
    out.ensure(24);
    // A 64-bit integer takes at most 20 characters, sign included, so the conversion cannot run
    // out of room and its error code is not looked at.
    out.cursor = std::to_chars(out.cursor, out.limit, value).ptr;
}

// Recurses once per nesting level; a false from any depth ends the whole walk and leaves partial
// output behind.
bool writeValue(const json &value, Output &out)
{
    switch (value.type()) {
    case json::value_t::object: {
        // The case label guarantees the matching type, so the pointer is not null, and the members
        // are read in place.
        const auto &members = *value.get_ptr<const json::object_t *>();
        out.put('{');
        // The comma goes before each member but the first, so an empty object comes out as {}.
        bool first = true;
        for (const auto &member : members) {
            if (!first)
                out.put(',');
            first = false;
            if (!writeString(member.first, out))
                return false;
            out.put(':');
            if (!writeValue(member.second, out))
                return false;
        }
        out.put('}');
        return true;
    }
    case json::value_t::array: {
        const auto &elements = *value.get_ptr<const json::array_t *>();
        out.put('[');
        bool first = true;
        for (const auto &element : elements) {
            if (!first)
                out.put(',');
            first = false;
            if (!writeValue(element, out))
                return false;
        }
        out.put(']');
        return true;
    }
    case json::value_t::string:
        return writeString(*value.get_ptr<const json::string_t *>(), out);
    case json::value_t::boolean:
        out.ensure(5);
        if (*value.get_ptr<const json::boolean_t *>())
            out.putUnchecked("true", 4);
        else
            out.putUnchecked("false", 5);
        return true;
    case json::value_t::null:
        out.ensure(4);
        out.putUnchecked("null", 4);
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
        out.ensure(64);
        if (!std::isfinite(number))
            out.putUnchecked("null", 4);
        else
            out.cursor = JsonLibrary::writeDouble(out.cursor, out.limit, number);
        return true;
    }
    // Neither kind is written here; the false makes writeJson pass the whole value to the library.
    case json::value_t::binary:
    case json::value_t::discarded:
        return false;
    }
    return false;
}

} // namespace

bool writeJsonFast(const json &value, std::string &out)
{
    Output output(out, out.size());
    const bool written = writeValue(value, output);
    // Cuts off the spare room, also after a failure. The length is computed before the resize,
    // after which the cursor may no longer be valid.
    out.resize(output.written());
    return written;
}

std::size_t writeJsonInto(const json &value, std::string &buffer)
{
    Output output(buffer, 0);
    // The buffer keeps its size, so only the returned count tells where the text ends: writing
    // null into 4096 bytes gives 4, with old bytes after it.
    return writeValue(value, output) ? output.written() : std::string::npos;
}

std::size_t writePushInto(const std::string &eventName, const json *data, const std::string &moduleName,
                          std::string &buffer)
{
    // Keys go out in the order data, event, module, the sorted order a dump of the same object
    // would have. Without data, event "e" and module "*" give {"event":"e","module":"*"}, 26
    // bytes.
    Output output(buffer, 0);
    static const char dataKey[] = "{\"data\":";
    static const char eventKey[] = "\"event\":";
    static const char moduleKey[] = ",\"module\":";
    if (data) {
        output.ensure(sizeof dataKey);
        // sizeof counts the terminating zero, which must not reach the output.
        output.putUnchecked(dataKey, sizeof dataKey - 1);
        if (!writeValue(*data, output))
            return std::string::npos;
        // The event key carries no comma of its own because it may come first; the module key
        // never does and has one built in.
        output.put(',');
    } else {
        output.put('{');
    }
    output.ensure(sizeof eventKey);
    output.putUnchecked(eventKey, sizeof eventKey - 1);
    if (!writeString(eventName, output))
        return std::string::npos;
    output.ensure(sizeof moduleKey);
    output.putUnchecked(moduleKey, sizeof moduleKey - 1);
    if (!writeString(moduleName, output))
        return std::string::npos;
    output.put('}');
    return output.written();
}

std::string writeJsonReference(const json &value)
{
    // The -1 selects compact output, false keeps non-ASCII text unescaped, and strict throws on
    // invalid UTF-8.
    return value.dump(-1, ' ', false, json::error_handler_t::strict);
}

std::string writeJson(const json &value)
{
    // On failure the partial text is dropped and the value is written again from the start.
    std::string out;
    if (writeJsonFast(value, out))
        return out;
    // The library then raises its own error, message and byte index alike.
    return writeJsonReference(value);
}

} // namespace Kavri
