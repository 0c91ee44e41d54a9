// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_COMMANDTYPE_H
#define KAVRI_COMMANDTYPE_H

/*! \file
 * CommandType: the shape of a command's parameter or result as the page sees
 * it, with KAVRI_STRUCT and KAVRI_ENUM, which describe the host's own types.
 */

#include <kavri/json.h>
#include <kavri/kavri_export.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Kavri {

/*!
 * The shape of a value that crosses the bridge as a command's parameter or
 * result: what the page must send (checked before the command is called)
 * and what its TypeScript declaration says.
 *
 * Every C++ type a command uses has one, built the first time it is asked
 * for with Kavri::commandTypeOf(). Structs and enums are described by
 * KAVRI_STRUCT and KAVRI_ENUM; any other type with its own nlohmann
 * from_json and to_json is Opaque: "unknown" to TypeScript, checked by its
 * from_json.
 */
class KAVRI_EXPORT CommandType
{
public:
    /*! What kind of value it is. */
    enum class Kind {
        Void,     //!< no value: a command's result that answers nothing
        Boolean,  //!< bool
        Integer,  //!< an integral type, within minimum and maximum
        Number,   //!< float or double: any JSON number
        String,   //!< std::string
        Json,     //!< json: any value, null included
        Optional, //!< std::optional of element: null or missing means none
        Array,    //!< std::vector of element
        Map,      //!< std::map from std::string to element
        Enum,     //!< a KAVRI_ENUM: one of values, by name
        Struct,   //!< a KAVRI_STRUCT: an object with fields
        Opaque    //!< another type with its own from_json and to_json
    };

    /*! A field of a struct. */
    struct Field
    {
        std::string name;         //!< the member's name in JSON
        const CommandType *type;  //!< the member's shape
    };

    Kind kind = Kind::Json;                  //!< what kind of value it is
    std::string name;                        //!< a struct's or enum's name, as TypeScript calls it
    const CommandType *element = nullptr;    //!< what an Optional, Array or Map holds
    std::vector<Field> fields;               //!< a struct's fields, in declaration order
    std::vector<std::string> values;         //!< an enum's names, in declaration order
    std::int64_t minimum = 0;                //!< an Integer's lowest value (signed types)
    std::uint64_t maximum = 0;               //!< an Integer's highest value
    bool isUnsigned = false;                 //!< an Integer whose lowest value is 0
    void (*check)(const json &) = nullptr;   //!< an Opaque type's from_json; throws when it refuses

    /*!
     * Where and why \a value does not fit: "" when it fits, else a JSON
     * pointer relative to \a value and the reason, such as
     * "/hits/2/line: expected integer, got string". A missing struct
     * field is reported as "/name: missing", an unknown one as
     * "/name: unexpected member".
     */
    std::string mismatch(const json &value) const;

    /*! Whether a member of this shape may be left out: Optional and Json. */
    bool mayBeMissing() const { return kind == Kind::Optional || kind == Kind::Json; }

    /*! The name of \a value's JSON type as the page's script says it: "string", "number", .... */
    static const char *jsonTypeName(const json &value);
};

/// \cond INTERNAL
template <typename T, typename = void>
struct CommandTypeOf;

// The hook KAVRI_STRUCT and KAVRI_ENUM define beside the type, found by
// argument-dependent lookup.
template <typename T, typename = void>
struct HasCommandTypeHook : std::false_type {};
template <typename T>
struct HasCommandTypeHook<T, std::void_t<decltype(kavriCommandType(static_cast<const T *>(nullptr)))>>
    : std::true_type {};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The containers described here rather than by their nlohmann conversions.
template <typename T>
struct IsDescribedContainer : IsOptional<T> {};
template <typename T, typename A>
struct IsDescribedContainer<std::vector<T, A>> : std::true_type {};
template <typename T, typename C, typename A>
struct IsDescribedContainer<std::map<std::string, T, C, A>> : std::true_type {};

/// \endcond

/*!
 * The shape of \a T as the page sees it. Built once per type, on first use;
 * a type the library cannot describe fails to compile.
 */
template <typename T>
const CommandType &commandTypeOf()
{
    return CommandTypeOf<std::decay_t<T>>::get();
}

/// \cond INTERNAL

KAVRI_EXPORT CommandType makeIntegerType(std::int64_t minimum, std::uint64_t maximum, bool isUnsigned);

template <typename T>
struct CommandTypeOf<T, std::enable_if_t<std::is_void_v<T>>>
{
    static const CommandType &get()
    {
        static const CommandType type = [] { CommandType t; t.kind = CommandType::Kind::Void; return t; }();
        return type;
    }
};

template <>
struct CommandTypeOf<bool>
{
    static const CommandType &get()
    {
        static const CommandType type = [] { CommandType t; t.kind = CommandType::Kind::Boolean; return t; }();
        return type;
    }
};

template <typename T>
struct CommandTypeOf<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
{
    static const CommandType &get()
    {
        static const CommandType type = makeIntegerType(
            std::is_signed_v<T> ? std::int64_t(std::numeric_limits<T>::min()) : 0,
            std::uint64_t(std::numeric_limits<T>::max()), std::is_unsigned_v<T>);
        return type;
    }
};

template <typename T>
struct CommandTypeOf<T, std::enable_if_t<std::is_floating_point_v<T>>>
{
    static const CommandType &get()
    {
        static const CommandType type = [] { CommandType t; t.kind = CommandType::Kind::Number; return t; }();
        return type;
    }
};

template <>
struct CommandTypeOf<std::string>
{
    static const CommandType &get()
    {
        static const CommandType type = [] { CommandType t; t.kind = CommandType::Kind::String; return t; }();
        return type;
    }
};

template <>
struct CommandTypeOf<json>
{
    static const CommandType &get()
    {
        static const CommandType type = [] { CommandType t; t.kind = CommandType::Kind::Json; return t; }();
        return type;
    }
};

inline CommandType makeContainerType(CommandType::Kind kind, const CommandType &element)
{
    CommandType t;
    t.kind = kind;
    t.element = &element;
    return t;
}

template <typename T>
struct CommandTypeOf<std::optional<T>>
{
    static const CommandType &get()
    {
        static_assert(!IsOptional<T>::value, "an optional of an optional cannot be told apart from it in JSON");
        static const CommandType type = makeContainerType(CommandType::Kind::Optional, commandTypeOf<T>());
        return type;
    }
};

template <typename T, typename A>
struct CommandTypeOf<std::vector<T, A>>
{
    static const CommandType &get()
    {
        static const CommandType type = makeContainerType(CommandType::Kind::Array, commandTypeOf<T>());
        return type;
    }
};

template <typename T, typename C, typename A>
struct CommandTypeOf<std::map<std::string, T, C, A>>
{
    static const CommandType &get()
    {
        static const CommandType type = makeContainerType(CommandType::Kind::Map, commandTypeOf<T>());
        return type;
    }
};

template <typename T>
struct CommandTypeOf<T, std::enable_if_t<HasCommandTypeHook<T>::value>>
{
    static const CommandType &get() { return kavriCommandType(static_cast<const T *>(nullptr)); }
};

// Any other class or enum with nlohmann conversions of its own.
template <typename T>
void checkByFromJson(const json &value)
{
    (void)value.get<T>();
}

template <typename T>
struct CommandTypeOf<T, std::enable_if_t<(std::is_class_v<T> || std::is_enum_v<T>) && !HasCommandTypeHook<T>::value
                                         && !IsDescribedContainer<T>::value>>
{
    static const CommandType &get()
    {
        static_assert(nlohmann::detail::has_from_json<json, T>::value && nlohmann::detail::has_to_json<json, T>::value,
                      "a command's parameters and results need KAVRI_STRUCT, KAVRI_ENUM or nlohmann's "
                      "from_json and to_json");
        static const CommandType type = [] {
            CommandType t;
            t.kind = CommandType::Kind::Opaque;
            t.check = &checkByFromJson<T>;
            return t;
        }();
        return type;
    }
};

// Reading and writing the values a command takes and gives: optional,
// vector and map are handled here so that they need no nlohmann serializer
// of their own; everything else goes through nlohmann's get and to_json.
template <typename T>
struct CommandValue
{
    static T read(const json &value) { return value.get<T>(); }
    static json write(const T &value) { return json(value); }
};

template <typename T>
struct CommandValue<std::optional<T>>
{
    static std::optional<T> read(const json &value)
    {
        if (value.is_null())
            return std::nullopt;
        return CommandValue<T>::read(value);
    }
    static json write(const std::optional<T> &value)
    {
        return value ? CommandValue<T>::write(*value) : json();
    }
};

template <typename T, typename A>
struct CommandValue<std::vector<T, A>>
{
    static std::vector<T, A> read(const json &value)
    {
        if (!value.is_array())
            throw std::invalid_argument("expected array");
        std::vector<T, A> items;
        items.reserve(value.size());
        for (const json &item : value)
            items.push_back(CommandValue<T>::read(item));
        return items;
    }
    static json write(const std::vector<T, A> &items)
    {
        json array = json::array();
        for (const auto &item : items)
            array.push_back(CommandValue<T>::write(item));
        return array;
    }
};

template <typename T, typename C, typename A>
struct CommandValue<std::map<std::string, T, C, A>>
{
    static std::map<std::string, T, C, A> read(const json &value)
    {
        if (!value.is_object())
            throw std::invalid_argument("expected object");
        std::map<std::string, T, C, A> items;
        for (auto it = value.begin(); it != value.end(); ++it)
            items.emplace(it.key(), CommandValue<T>::read(it.value()));
        return items;
    }
    static json write(const std::map<std::string, T, C, A> &items)
    {
        json object = json::object();
        for (const auto &item : items)
            object[item.first] = CommandValue<T>::write(item.second);
        return object;
    }
};

template <typename T>
void writeField(json &object, const char *name, const T &value)
{
    // A field without a value is left out: TypeScript's optional member.
    if constexpr (IsOptional<T>::value) {
        if (!value)
            return;
    }
    object[name] = CommandValue<T>::write(value);
}

template <typename T>
void readField(const json &object, const char *name, T &value, const T &fallback)
{
    const auto found = object.find(name);
    value = found == object.end() ? fallback : CommandValue<T>::read(*found);
}

template <typename S, typename T>
CommandType::Field fieldOf(const char *name, T S::*)
{
    return CommandType::Field{name, &commandTypeOf<T>()};
}

KAVRI_EXPORT CommandType makeStructType(const char *name, std::vector<CommandType::Field> fields);
KAVRI_EXPORT CommandType makeEnumType(const char *name, std::vector<std::string> values);
[[noreturn]] KAVRI_EXPORT void throwEnumMismatch(const char *name, const json &value);

template <typename E>
struct EnumPairs
{
    const std::pair<E, const char *> *first;
    const std::pair<E, const char *> *last;
    const std::pair<E, const char *> *begin() const { return first; }
    const std::pair<E, const char *> *end() const { return last; }
};

template <typename E>
const char *enumName(EnumPairs<E> pairs, E value, const char *type)
{
    for (const auto &pair : pairs) {
        if (pair.first == value)
            return pair.second;
    }
    throw std::out_of_range(std::string("a value of ") + type + " that KAVRI_ENUM does not name");
}

template <typename E>
E enumValue(EnumPairs<E> pairs, const json &value, const char *type)
{
    if (value.is_string()) {
        for (const auto &pair : pairs) {
            if (value.get_ref<const std::string &>() == pair.second)
                return pair.first;
        }
    }
    throwEnumMismatch(type, value);
}

template <typename E>
std::vector<std::string> enumNames(EnumPairs<E> pairs)
{
    std::vector<std::string> names;
    for (const auto &pair : pairs)
        names.emplace_back(pair.second);
    return names;
}

/// \endcond

} // namespace Kavri

/*! The global name of Kavri::CommandType. */
using CommandType = Kavri::CommandType;

/// \cond INTERNAL
#define KAVRI_PP_EXPAND(x) x
#define KAVRI_PP_GET_MACRO(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, \
                           _20, _21, _22, _23, _24, NAME, ...) NAME
// The last argument fills GET_MACRO's "..." when the struct has one field:
// C++17 wants at least one argument there.
#define KAVRI_PP_1(m, t, f) m(t, f)
#define KAVRI_PP_2(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_1(m, t, __VA_ARGS__))
#define KAVRI_PP_3(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_2(m, t, __VA_ARGS__))
#define KAVRI_PP_4(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_3(m, t, __VA_ARGS__))
#define KAVRI_PP_5(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_4(m, t, __VA_ARGS__))
#define KAVRI_PP_6(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_5(m, t, __VA_ARGS__))
#define KAVRI_PP_7(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_6(m, t, __VA_ARGS__))
#define KAVRI_PP_8(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_7(m, t, __VA_ARGS__))
#define KAVRI_PP_9(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_8(m, t, __VA_ARGS__))
#define KAVRI_PP_10(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_9(m, t, __VA_ARGS__))
#define KAVRI_PP_11(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_10(m, t, __VA_ARGS__))
#define KAVRI_PP_12(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_11(m, t, __VA_ARGS__))
#define KAVRI_PP_13(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_12(m, t, __VA_ARGS__))
#define KAVRI_PP_14(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_13(m, t, __VA_ARGS__))
#define KAVRI_PP_15(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_14(m, t, __VA_ARGS__))
#define KAVRI_PP_16(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_15(m, t, __VA_ARGS__))
#define KAVRI_PP_17(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_16(m, t, __VA_ARGS__))
#define KAVRI_PP_18(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_17(m, t, __VA_ARGS__))
#define KAVRI_PP_19(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_18(m, t, __VA_ARGS__))
#define KAVRI_PP_20(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_19(m, t, __VA_ARGS__))
#define KAVRI_PP_21(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_20(m, t, __VA_ARGS__))
#define KAVRI_PP_22(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_21(m, t, __VA_ARGS__))
#define KAVRI_PP_23(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_22(m, t, __VA_ARGS__))
#define KAVRI_PP_24(m, t, f, ...) m(t, f) KAVRI_PP_EXPAND(KAVRI_PP_23(m, t, __VA_ARGS__))
// Calls m(t, f) for every f, up to 24 of them.
#define KAVRI_PP_FOR_EACH(m, t, ...) \
    KAVRI_PP_EXPAND(KAVRI_PP_GET_MACRO(__VA_ARGS__, KAVRI_PP_24, KAVRI_PP_23, KAVRI_PP_22, KAVRI_PP_21, KAVRI_PP_20, \
                                       KAVRI_PP_19, KAVRI_PP_18, KAVRI_PP_17, KAVRI_PP_16, KAVRI_PP_15, KAVRI_PP_14, \
                                       KAVRI_PP_13, KAVRI_PP_12, KAVRI_PP_11, KAVRI_PP_10, KAVRI_PP_9, KAVRI_PP_8, \
                                       KAVRI_PP_7, KAVRI_PP_6, KAVRI_PP_5, KAVRI_PP_4, KAVRI_PP_3, KAVRI_PP_2, \
                                       KAVRI_PP_1, KAVRI_PP_NONE)(m, t, __VA_ARGS__))

#define KAVRI_STRUCT_WRITE(Type, field) ::Kavri::writeField(kavriJson, #field, kavriValue.field);
#define KAVRI_STRUCT_READ(Type, field) ::Kavri::readField(kavriJson, #field, kavriValue.field, kavriDefaults.field);
#define KAVRI_STRUCT_FIELD(Type, field) ::Kavri::fieldOf(#field, &Type::field),
/// \endcond

/*!
 * Describes the struct \a Type by its public fields (up to 24), for commands:
 * defines its to_json and from_json like NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT
 * (a missing member keeps the default-constructed value, an empty std::optional
 * is left out) and records the fields' names and shapes for the checks and
 * the TypeScript declaration. Use it in the namespace of \a Type, after its
 * definition; \a Type must be default-constructible, and cannot hold itself,
 * not even through a container. TypeScript knows it by its name without
 * namespaces, so two described types of one name in different namespaces
 * cannot be declared together.
 * \code
 * struct Hit { std::string path; int line = 0; std::optional<std::string> preview; };
 * KAVRI_STRUCT(Hit, path, line, preview)
 * \endcode
 */
#define KAVRI_STRUCT(Type, ...) \
    inline void to_json(::nlohmann::json &kavriJson, const Type &kavriValue) \
    { \
        kavriJson = ::nlohmann::json::object(); \
        KAVRI_PP_FOR_EACH(KAVRI_STRUCT_WRITE, Type, __VA_ARGS__) \
    } \
    inline void from_json(const ::nlohmann::json &kavriJson, Type &kavriValue) \
    { \
        const Type kavriDefaults{}; \
        KAVRI_PP_FOR_EACH(KAVRI_STRUCT_READ, Type, __VA_ARGS__) \
    } \
    inline const ::Kavri::CommandType &kavriCommandType(const Type *) \
    { \
        static const ::Kavri::CommandType kavriType = \
            ::Kavri::makeStructType(#Type, {KAVRI_PP_FOR_EACH(KAVRI_STRUCT_FIELD, Type, __VA_ARGS__)}); \
        return kavriType; \
    }

/*!
 * Describes the enum \a Type by the names its values travel as, for commands:
 * defines its to_json and from_json as NLOHMANN_JSON_SERIALIZE_ENUM does,
 * except that a name not in the list is refused instead of read as the
 * first value, and records the names: TypeScript sees a union of string
 * literals. Use it in the namespace of \a Type.
 * \code
 * enum class Kind { File, Folder };
 * KAVRI_ENUM(Kind, {Kind::File, "file"}, {Kind::Folder, "folder"})
 * \endcode
 */
#define KAVRI_ENUM(Type, ...) \
    inline ::Kavri::EnumPairs<Type> kavriEnumPairs(const Type *) \
    { \
        static const std::pair<Type, const char *> kavriPairs[] = {__VA_ARGS__}; \
        return {std::begin(kavriPairs), std::end(kavriPairs)}; \
    } \
    inline void to_json(::nlohmann::json &kavriJson, const Type &kavriValue) \
    { \
        kavriJson = ::Kavri::enumName(kavriEnumPairs(static_cast<const Type *>(nullptr)), kavriValue, #Type); \
    } \
    inline void from_json(const ::nlohmann::json &kavriJson, Type &kavriValue) \
    { \
        kavriValue = ::Kavri::enumValue(kavriEnumPairs(static_cast<const Type *>(nullptr)), kavriJson, #Type); \
    } \
    inline const ::Kavri::CommandType &kavriCommandType(const Type *) \
    { \
        static const ::Kavri::CommandType kavriType = \
            ::Kavri::makeEnumType(#Type, ::Kavri::enumNames(kavriEnumPairs(static_cast<const Type *>(nullptr)))); \
        return kavriType; \
    }

#endif // KAVRI_COMMANDTYPE_H
