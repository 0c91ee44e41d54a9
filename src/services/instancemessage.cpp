// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "services/instancemessage.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace Kavri {

// Turns a hand-off into one length-prefixed JSON frame and back. encodeHandOff() builds the whole
// frame at once, while HandOffReader::feed() collects bytes in whatever pieces they arrive until
// the frame is complete or proves bad. Both sides must agree on the prefix and on the two keys.
QByteArray encodeHandOff(const HandOff &handOff)
{
    nlohmann::json arguments = nlohmann::json::array();
    for (const QString &argument : handOff.arguments)
        arguments.push_back(argument.toStdString());
    const nlohmann::json message = {{"arguments", arguments}, {"directory", handOff.directory.toStdString()}};
    // Invalid UTF-16 in an argument becomes U+FFFD rather than failing the dump.
    const std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    QByteArray frame(4, '\0');
    const auto size = quint32(body.size());
    // Most significant byte first: a body of 300 bytes gives 0, 0, 1, 44.
    frame[0] = char((size >> 24) & 0xff);
    frame[1] = char((size >> 16) & 0xff);
    frame[2] = char((size >> 8) & 0xff);
    frame[3] = char(size & 0xff);
    frame.append(body.data(), int(body.size()));
    return frame;
}

HandOffReader::State HandOffReader::feed(const QByteArray &bytes)
{
    // Complete and Bad are final: later bytes are ignored, so a reader serves one message.
    if (current != State::NeedMore)
        return current;
    buffer.append(bytes);
    if (buffer.size() < 4)
        return current;
    // Through quint8 first: where char is signed, a byte such as 0xff would otherwise widen to
    // 0xffffffff and spoil the length.
    const auto byte = [this](int i) { return quint32(quint8(buffer.at(i))); };
    const quint32 size = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    // Checked before the sums below, so size + 4 cannot overflow.
    if (size > MaxBytes || std::size_t(buffer.size()) > MaxBytes + 4) {
        buffer.clear();
        return current = State::Bad;
    }
    if (quint32(buffer.size()) < size + 4)
        return current;
    // Bytes after the announced body make the message bad rather than starting another.
    if (quint32(buffer.size()) > size + 4)
        return current = State::Bad;
    try {
        const nlohmann::json message = nlohmann::json::parse(buffer.constData() + 4, buffer.constData() + buffer.size());
        const nlohmann::json &arguments = message.at("arguments");
        const nlohmann::json &directory = message.at("directory");
        if (!message.is_object() || message.size() != 2 || !arguments.is_array() || !directory.is_string())
            return current = State::Bad;
        for (const nlohmann::json &argument : arguments) {
            if (!argument.is_string())
                return current = State::Bad;
            decoded.arguments << QString::fromStdString(argument.get<std::string>());
        }
        decoded.directory = QString::fromStdString(directory.get<std::string>());
    } catch (const std::exception &) {
        // Drops arguments decoded before the exception, so message() holds no half-read hand-off.
        decoded = HandOff();
        return current = State::Bad;
    }
    buffer.clear();
    return current = State::Complete;
}

} // namespace Kavri
