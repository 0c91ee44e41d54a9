// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/commandtype.h>

#include "commands/jsonpointer.h"

#include <cmath>

namespace {

// Checks JSON values against a tree of CommandType nodes and puts into words what does not fit.
// mismatch() chooses by kind, leaves integers, enums and structs to helpers, and calls itself for
// the types nested inside; an empty string means that the value fits. Each level puts its own step
// before a nested problem, so the result reads as a path to the value followed by the reason.
// Checking stops at the first problem. The make functions at the end build the nodes.
std::string integerRange(const CommandType &type)
{
    const std::string low = type.isUnsigned ? std::string("0") : std::to_string(type.minimum);
    return "expected integer from " + low + " to " + std::to_string(type.maximum);
}

// Any JSON number that is whole and within the type's range.
std::string integerMismatch(const CommandType &type, const json &value)
{
    // Tested first because is_number_integer() holds for unsigned values too, and one above the
    // signed 64-bit maximum would not survive being read as std::int64_t.
    if (value.is_number_unsigned()) {
        const std::uint64_t n = value.get<std::uint64_t>();
        return n <= type.maximum ? std::string() : integerRange(type) + ", got " + value.dump();
    }
    if (value.is_number_integer()) {
        const std::int64_t n = value.get<std::int64_t>();
        // For a signed type the cast is made only once n is known not to be negative, as -1 would
        // become the largest unsigned value. With a range of -128 to 127, -5 fits and 200 does
        // not.
        const bool fits = type.isUnsigned ? n >= 0 : (n >= type.minimum && (n < 0 || std::uint64_t(n) <= type.maximum));
        return fits ? std::string() : integerRange(type) + ", got " + value.dump();
    }
    if (value.is_number_float()) {
        const double n = value.get<double>();
        // 3.0 passes and 3.5 does not. NaN differs from itself and is refused here, while the
        // infinities get through and fail the range test below.
        if (n != std::floor(n))
            return "expected integer, got " + value.dump();
        // Compared as doubles: every bound of a 64-bit type rounds up, so the
        // highest is excluded.
        const double low = type.isUnsigned ? 0.0 : double(type.minimum);
        const double high = double(type.maximum);
        // Equality counts only below 9.0e15, where doubles still hold every whole number exactly.
        // So 2147483647.0 fits a maximum of 2147483647, but for a signed 64-bit maximum high has
        // become 9223372036854775808, one too many, and only smaller values fit.
        return n >= low && (n < high || (high < 9.0e15 && n == high)) ? std::string()
                                                                      : integerRange(type) + ", got " + value.dump();
    }
    return std::string("expected integer, got ") + CommandType::jsonTypeName(value);
}

std::string expected(const char *what, const json &value)
{
    return std::string("expected ") + what + ", got " + CommandType::jsonTypeName(value);
}

std::string enumMismatch(const CommandType &type, const json &value)
{
    if (value.is_string()) {
        for (const std::string &name : type.values) {
            if (value.get_ref<const std::string &>() == name)
                return std::string();
        }
    }
    std::string list;
    // Dumping each name as JSON adds the quotes and escapes.
    for (const std::string &name : type.values)
        list += (list.empty() ? "" : ", ") + json(name).dump();
    // By default dump() throws on a string that is not valid UTF-8; the replace handler keeps a
    // bad value from turning the message into an exception.
    const std::string got = value.is_string() ? value.dump(-1, ' ', false, json::error_handler_t::replace)
                                              : std::string(CommandType::jsonTypeName(value));
    return "expected one of " + list + ", got " + got;
}

std::string structMismatch(const CommandType &type, const json &value)
{
    if (!value.is_object())
        return expected("object", value);
    // Unknown members are looked for before missing ones, so a misspelt member is reported under
    // the name that was sent, not as the absence of the right one.
    for (auto it = value.begin(); it != value.end(); ++it) {
        bool known = false;
        for (const CommandType::Field &field : type.fields)
            known = known || field.name == it.key();
        if (!known)
            return Kavri::pointerStep(it.key()) + ": unexpected member";
    }
    for (const CommandType::Field &field : type.fields) {
        const auto found = value.find(field.name);
        // Only an absent member is judged by mayBeMissing(). One that is present but null goes to
        // its type's own check.
        if (found == value.end()) {
            if (!field.type->mayBeMissing())
                return Kavri::pointerStep(field.name) + ": missing";
            continue;
        }
        const std::string problem = field.type->mismatch(*found);
        if (!problem.empty())
            return Kavri::pointerStep(field.name) + (problem.front() == '/' ? "" : ": ") + problem;
    }
    return std::string();
}

// Puts a step before a nested problem and leaves "no problem" empty, so that success is not turned
// into text. In an array of arrays, "/2" and "/0: expected number, got string" give "/2/0:
// expected number, got string".
std::string prefixed(const std::string &step, const std::string &problem)
{
    return problem.empty() ? problem : step + (problem.front() == '/' ? "" : ": ") + problem;
}

} // namespace

const char *CommandType::jsonTypeName(const json &value)
{
    switch (value.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "boolean";
    // The library's three number kinds are one type in JSON, and messages name them so.
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return "number";
    case json::value_t::string:
        return "string";
    case json::value_t::array:
        return "array";
    case json::value_t::object:
        return "object";
    default:
        return "binary";
    }
}

std::string CommandType::mismatch(const json &value) const
{
    switch (kind) {
    case Kind::Void:
        return value.is_null() ? std::string() : expected("nothing", value);
    case Kind::Boolean:
        return value.is_boolean() ? std::string() : expected("boolean", value);
    case Kind::Integer:
        return integerMismatch(*this, value);
    case Kind::Number:
        // Whole numbers count as well, in contrast to Integer, which refuses fractions.
        return value.is_number() ? std::string() : expected("number", value);
    case Kind::String:
        return value.is_string() ? std::string() : expected("string", value);
    case Kind::Json:
        return std::string();
    case Kind::Optional:
        // Null stands for no value; anything else has to fit the inner type.
        return value.is_null() ? std::string() : element->mismatch(value);
    case Kind::Array:
        if (!value.is_array())
            return expected("array", value);
        for (std::size_t i = 0; i < value.size(); ++i) {
            // The step is written only for the element that does not fit.
            std::string problem = element->mismatch(value[i]);
            if (!problem.empty())
                return prefixed("/" + std::to_string(i), problem);
        }
        return std::string();
    case Kind::Map:
        if (!value.is_object())
            return expected("object", value);
        for (auto it = value.begin(); it != value.end(); ++it) {
            std::string problem = element->mismatch(it.value());
            if (!problem.empty())
                return prefixed(Kavri::pointerStep(it.key()), problem);
        }
        return std::string();
    case Kind::Enum:
        return enumMismatch(*this, value);
    case Kind::Struct:
        return structMismatch(*this, value);
    case Kind::Opaque:
        try {
            // The type's own check refuses a value by throwing, and the exception's text becomes
            // the problem. An empty text would read as a fit, and an exception not derived from
            // std::exception passes through to the caller.
            check(value);
            return std::string();
        } catch (const std::exception &e) {
            return e.what();
        }
    }
    // Reached only by a kind that has no case above, which then accepts any value.
    return std::string();
}

namespace Kavri {

// When isUnsigned is set, the checks and messages take 0 as the lowest value and do not look at
// minimum.
CommandType makeIntegerType(std::int64_t minimum, std::uint64_t maximum, bool isUnsigned)
{
    CommandType type;
    type.kind = CommandType::Kind::Integer;
    type.minimum = minimum;
    type.maximum = maximum;
    type.isUnsigned = isUnsigned;
    return type;
}

CommandType makeStructType(const char *name, std::vector<CommandType::Field> fields)
{
    CommandType type;
    type.kind = CommandType::Kind::Struct;
    type.name = name;
    type.fields = std::move(fields);
    return type;
}

// The order of values is the order in which a mismatch lists them.
CommandType makeEnumType(const char *name, std::vector<std::string> values)
{
    CommandType type;
    type.kind = CommandType::Kind::Enum;
    type.name = name;
    type.values = std::move(values);
    return type;
}

void throwEnumMismatch(const char *name, const json &value)
{
    CommandType type = makeEnumType(name, {});
    throw std::invalid_argument(std::string(name) + ": " + enumMismatch(type, value));
}

} // namespace Kavri
