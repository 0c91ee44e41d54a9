// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "keyrequest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>

namespace Kavri::Endpoint {

namespace {

// Turns a line of JSON from the test input into a key stroke for Qt, and writes the line that
// answers it. parseKeyRequest bounds the line and catches what the JSON library throws, while
// parse checks the fields and translates key names and codes through the two tables below. The
// result holds either a request or an error, and keyReply makes the answer from the id and the
// error.
struct Named
{
    const char *name;
    int value;
};

// DOM key values that name a key rather than the character it types.
constexpr Named namedKeys[] = {
    {"Enter", Qt::Key_Return}, {"Tab", Qt::Key_Tab}, {"Backspace", Qt::Key_Backspace},
    {"Delete", Qt::Key_Delete}, {"Escape", Qt::Key_Escape}, {"Insert", Qt::Key_Insert},
    {"Home", Qt::Key_Home}, {"End", Qt::Key_End}, {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown},
    {"ArrowLeft", Qt::Key_Left}, {"ArrowRight", Qt::Key_Right}, {"ArrowUp", Qt::Key_Up}, {"ArrowDown", Qt::Key_Down},
    {"Shift", Qt::Key_Shift}, {"Control", Qt::Key_Control}, {"Alt", Qt::Key_Alt}, {"AltGraph", Qt::Key_AltGr},
    {"Meta", Qt::Key_Meta}, {"CapsLock", Qt::Key_CapsLock}, {"NumLock", Qt::Key_NumLock},
    {"ScrollLock", Qt::Key_ScrollLock}, {"Pause", Qt::Key_Pause}, {"PrintScreen", Qt::Key_Print},
    {"ContextMenu", Qt::Key_Menu}, {"Clear", Qt::Key_Clear}, {"Help", Qt::Key_Help},
    {"F1", Qt::Key_F1}, {"F2", Qt::Key_F2}, {"F3", Qt::Key_F3}, {"F4", Qt::Key_F4}, {"F5", Qt::Key_F5},
    {"F6", Qt::Key_F6}, {"F7", Qt::Key_F7}, {"F8", Qt::Key_F8}, {"F9", Qt::Key_F9}, {"F10", Qt::Key_F10},
    {"F11", Qt::Key_F11}, {"F12", Qt::Key_F12},
    {"AudioVolumeMute", Qt::Key_VolumeMute}, {"AudioVolumeDown", Qt::Key_VolumeDown},
    {"AudioVolumeUp", Qt::Key_VolumeUp}, {"MediaTrackNext", Qt::Key_MediaNext},
    {"MediaTrackPrevious", Qt::Key_MediaPrevious}, {"MediaStop", Qt::Key_MediaStop},
    {"MediaPlayPause", Qt::Key_MediaTogglePlayPause},
};

// DOM codes and the XKB keycodes (evdev + 8) of a PC keyboard, which Qt
// passes on as the native scan code and QtWebEngine turns back into the
// event's `code`.
constexpr Named keycodes[] = {
    {"Escape", 9}, {"Digit1", 10}, {"Digit2", 11}, {"Digit3", 12}, {"Digit4", 13}, {"Digit5", 14},
    {"Digit6", 15}, {"Digit7", 16}, {"Digit8", 17}, {"Digit9", 18}, {"Digit0", 19}, {"Minus", 20},
    {"Equal", 21}, {"Backspace", 22}, {"Tab", 23}, {"KeyQ", 24}, {"KeyW", 25}, {"KeyE", 26}, {"KeyR", 27},
    {"KeyT", 28}, {"KeyY", 29}, {"KeyU", 30}, {"KeyI", 31}, {"KeyO", 32}, {"KeyP", 33},
    {"BracketLeft", 34}, {"BracketRight", 35}, {"Enter", 36}, {"ControlLeft", 37}, {"KeyA", 38},
    {"KeyS", 39}, {"KeyD", 40}, {"KeyF", 41}, {"KeyG", 42}, {"KeyH", 43}, {"KeyJ", 44}, {"KeyK", 45},
    {"KeyL", 46}, {"Semicolon", 47}, {"Quote", 48}, {"Backquote", 49}, {"ShiftLeft", 50},
    {"Backslash", 51}, {"KeyZ", 52}, {"KeyX", 53}, {"KeyC", 54}, {"KeyV", 55}, {"KeyB", 56},
    {"KeyN", 57}, {"KeyM", 58}, {"Comma", 59}, {"Period", 60}, {"Slash", 61}, {"ShiftRight", 62},
    {"NumpadMultiply", 63}, {"AltLeft", 64}, {"Space", 65}, {"CapsLock", 66}, {"F1", 67}, {"F2", 68},
    {"F3", 69}, {"F4", 70}, {"F5", 71}, {"F6", 72}, {"F7", 73}, {"F8", 74}, {"F9", 75}, {"F10", 76},
    {"NumLock", 77}, {"ScrollLock", 78}, {"Numpad7", 79}, {"Numpad8", 80}, {"Numpad9", 81},
    {"NumpadSubtract", 82}, {"Numpad4", 83}, {"Numpad5", 84}, {"Numpad6", 85}, {"NumpadAdd", 86},
    {"Numpad1", 87}, {"Numpad2", 88}, {"Numpad3", 89}, {"Numpad0", 90}, {"NumpadDecimal", 91},
    {"IntlBackslash", 94}, {"F11", 95}, {"F12", 96}, {"NumpadEnter", 104}, {"ControlRight", 105},
    {"NumpadDivide", 106}, {"PrintScreen", 107}, {"AltRight", 108}, {"Home", 110}, {"ArrowUp", 111},
    {"PageUp", 112}, {"ArrowLeft", 113}, {"ArrowRight", 114}, {"End", 115}, {"ArrowDown", 116},
    {"PageDown", 117}, {"Insert", 118}, {"Delete", 119}, {"Pause", 127}, {"MetaLeft", 133},
    {"MetaRight", 134}, {"ContextMenu", 135},
};

// A linear search by exact name, case included: "enter" does not find "Enter". The size is deduced
// from the array, so one template serves both tables.
template<std::size_t N>
std::optional<int> lookUp(const Named (&table)[N], const std::string &name)
{
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [&name](const Named &entry) { return name == entry.name; });
    if (found == std::end(table))
        return std::nullopt;
    return found->value;
}

// A key that types one character is the character's Qt key, as Qt's xcb
// plugin makes it: the upper case form (Key_A for "a" and "A").
std::optional<int> keyOf(const QString &key)
{
    // Counts UTF-16 units. An empty key, or a character that takes two units, goes on to the table
    // and is not found there.
    if (key.size() == 1) {
        const QChar c = key.at(0);
        // Control characters are not keys by themselves: a tab must come as "Tab", not as the
        // character 0x09.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSurrogate())
            return std::nullopt;
        // For example "é", U+00E9, becomes U+00C9, which is Qt::Key_Eacute.
        return int(c.toUpper().unicode());
    }
    return lookUp(namedKeys, key.toStdString());
}

// Spelled out as ASCII ranges, so the locale has no say and the bytes of any other UTF-8 character
// fail. That also makes the byte count the character count.
bool isMark(const std::string &mark)
{
    return !mark.empty() && mark.size() <= std::size_t(MaxPageMark)
        && std::all_of(mark.begin(), mark.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                   || c == '_';
           });
}

// DevTools' modifier bits.
constexpr int Alt = 1, Ctrl = 2, Meta = 4, Shift = 8;
// DevTools' location of a key on the numeric keypad.
constexpr int NumpadLocation = 3;

QString fromUtf8(const std::string &text)
{
    // Given the length, the conversion does not stop at a null character inside the text.
    return QString::fromUtf8(text.data(), int(text.size()));
}

ParsedKeyRequest refuse(std::optional<qint64> id, const char *error)
{
    return {id, std::nullopt, QString::fromUtf8(error)};
}

// The id is read first so that later refusals can carry it, and the first bad field decides the
// error. A field's type is tested before its get, because an exception would end in
// parseKeyRequest's catch, which answers without the id.
ParsedKeyRequest parse(const nlohmann::json &message)
{
    // Valid JSON such as [1] or 7 parses without an exception and is turned away here.
    if (!message.is_object())
        return refuse(std::nullopt, "not a JSON object");
    // Null means the field is absent. One that is present with a JSON null gives a pointer, so
    // "code": null is refused below while a missing code is accepted.
    const auto field = [&message](const char *name) -> const nlohmann::json * {
        const auto found = message.find(name);
        return found == message.end() ? nullptr : &*found;
    };
    const nlohmann::json *id = field("id");
    if (!id || !id->is_number_integer())
        return refuse(std::nullopt, "\"id\" is not an integer");
    ParsedKeyRequest result;
    result.id = id->get<qint64>();
    KeyRequest request;
    request.id = *result.id;

    const nlohmann::json *page = field("page");
    if (!page || !page->is_string() || !isMark(page->get<std::string>()))
        return refuse(result.id, "\"page\" is not a mark of 1 to 128 letters, digits, '-' or '_'");
    request.page = fromUtf8(page->get<std::string>());

    const nlohmann::json *type = field("type");
    // A missing type, or one that is not a string, becomes empty and so fails the comparison
    // below.
    const std::string typeName = type && type->is_string() ? type->get<std::string>() : std::string();
    if (typeName != "keyDown" && typeName != "rawKeyDown" && typeName != "keyUp")
        return refuse(result.id, "\"type\" is not keyDown, rawKeyDown or keyUp");
    KeyStroke &stroke = request.stroke;
    stroke.press = typeName != "keyUp";

    const nlohmann::json *key = field("key");
    if (!key || !key->is_string())
        return refuse(result.id, "\"key\" is not a string");
    const QString keyName = fromUtf8(key->get<std::string>());
    const std::optional<int> qtKey = keyOf(keyName);
    if (!qtKey) {
        // Only the first 32 units of the name are echoed, which keeps the reply short. refuse
        // takes fixed text, so this error is put together here.
        result.error = QStringLiteral("unknown key \"%1\"").arg(keyName.left(32));
        return result;
    }
    stroke.key = *qtKey;

    // From here on the fields are optional: a missing one leaves its default, one of the wrong
    // type is refused. The code "KeyA" gives scan code 38.
    const nlohmann::json *code = field("code");
    if (code && !code->is_string())
        return refuse(result.id, "\"code\" is not a string");
    // A code this keyboard has not, or none, leaves the event's code empty, as a key of another keyboard would.
    if (code)
        stroke.nativeScanCode = quint32(lookUp(keycodes, code->get<std::string>()).value_or(0));

    const nlohmann::json *text = field("text");
    if (text && !text->is_string())
        return refuse(result.id, "\"text\" is not a string");
    // A key up types nothing; a raw key down is the key without its character.
    if (text && typeName == "keyDown") {
        // Measured after conversion, in UTF-16 units, so a character outside the basic plane
        // counts as two. For the other two types the text is dropped and its length not checked.
        stroke.text = fromUtf8(text->get<std::string>());
        if (stroke.text.size() > MaxKeyText)
            return refuse(result.id, "\"text\" is longer than 16 characters");
    }

    const nlohmann::json *modifiers = field("modifiers");
    int bits = 0;
    if (modifiers) {
        // Compared as 64 bits, before the narrowing to int: 4294967297 is refused here, while cut
        // to 32 bits it could pass as 1.
        if (!modifiers->is_number_integer() || modifiers->get<qint64>() < 0 || modifiers->get<qint64>() > 15)
            return refuse(result.id, "\"modifiers\" is not an integer from 0 to 15");
        bits = modifiers->get<int>();
    }
    // Each bit sets its own flag: 10 is 2 + 8, so Control and Shift.
    stroke.modifiers.setFlag(Qt::AltModifier, bits & Alt);
    stroke.modifiers.setFlag(Qt::ControlModifier, bits & Ctrl);
    stroke.modifiers.setFlag(Qt::MetaModifier, bits & Meta);
    stroke.modifiers.setFlag(Qt::ShiftModifier, bits & Shift);

    const nlohmann::json *location = field("location");
    if (location && !location->is_number_integer())
        return refuse(result.id, "\"location\" is not an integer");
    // The keypad is a modifier to Qt but a location to DevTools, so it is not among the bits
    // above. Any other integer leaves the flag off.
    stroke.modifiers.setFlag(Qt::KeypadModifier, location && location->get<qint64>() == NumpadLocation);

    const nlohmann::json *autoRepeat = field("autoRepeat");
    if (autoRepeat && !autoRepeat->is_boolean())
        return refuse(result.id, "\"autoRepeat\" is not a boolean");
    stroke.autoRepeat = autoRepeat && autoRepeat->get<bool>();

    // Shift+Tab is Backtab to Qt, as the xcb plugin reports it.
    if (stroke.key == Qt::Key_Tab && (bits & Shift))
        stroke.key = Qt::Key_Backtab;

    // Filled in only after the last check, so a request that is present has passed them all.
    result.request = request;
    return result;
}

} // namespace

ParsedKeyRequest parseKeyRequest(const QByteArray &line)
{
    // Tested before parsing, so an overlong line costs no JSON work. Its id is not read, and the
    // refusal goes without one.
    if (line.size() > MaxKeyRequestLine)
        return refuse(std::nullopt, "line longer than 4096 bytes");
    // The library throws on malformed text; caught here, it becomes a refusal like the others
    // instead of reaching the caller.
    try {
        return parse(nlohmann::json::parse(line.constData(), line.constData() + line.size()));
    } catch (const std::exception &) {
        return refuse(std::nullopt, "not a JSON object");
    }
}

QByteArray keyReply(std::optional<qint64> id, const QString &error)
{
    nlohmann::json reply = nlohmann::json::object();
    // Both branches are made json values because the conditional needs one type. A missing id is
    // written as null, not left out.
    reply["id"] = id ? nlohmann::json(*id) : nlohmann::json(nullptr);
    // An empty error means done: id 7 then gives {"id":7}.
    if (!error.isEmpty())
        reply["error"] = error.toStdString();
    // An indent of -1 keeps the reply on one line, and line breaks inside strings are escaped, so
    // the newline added below is the only one. With replace, invalid UTF-8 is substituted, where
    // the default handler would throw.
    const std::string body = reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(body.data(), int(body.size())) + '\n';
}

} // namespace Kavri::Endpoint
