// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/channeltext.h"

#include "bridge/channelbuffer.h"
#include "bridge/channelswap.h"
#include "bridge/channelutf8.h"
#include "json/jsonreader.h"
#include "json/jsonwriter.h"

#include <QtCore/QByteArray>

#include <nlohmann/json.hpp>

#include <cstring>

namespace Kavri {

// Converts channel texts to JSON values and back, trying a quick path before a slower fallback.
// The UTF-16 readers convert into a ChannelBuffer and parse from there, or go through toUtf8 when
// a surrogate lacks its other half. The writers fill the same kind of buffer, and on npos leave
// the value to writeJsonReference. The buffer is on loan only until the function returns, so
// results must own their bytes by then.
json readChannelText(QStringView text)
{
    ChannelBuffer buffer;
    std::size_t length;
    if (utf8BeforeNul(text, buffer.bytes(), length)) {
        const char *begin = buffer.bytes().data();
        return readJson(begin, begin + length);
    }
    // toUtf8 replaces a lone surrogate instead of failing, so the parser still gets valid UTF-8.
    const QByteArray utf8 = text.toUtf8();
    const char *begin = utf8.constData();
    // QByteArray ends its data with a NUL, so strlen stops at the first U+0000 or at the end, as
    // the quick path does.
    return readJson(begin, begin + std::strlen(begin));
}

json readSwappedChannelText(QStringView text)
{
    // Still leased when the fallback calls readChannelText, whose own ChannelBuffer then counts as
    // a nested use.
    ChannelBuffer buffer;
    std::size_t length;
    if (utf8OfSwappedBeforeNul(text, buffer.bytes(), length)) {
        const char *begin = buffer.bytes().data();
        return readJson(begin, begin + length);
    }
    // A lone surrogate: rare enough for the copy.
    return readChannelText(swapChannelText(text.toString()));
}

json readChannelBytes(const char *begin, std::size_t size)
{
    // Bounded by size, since the bytes need not end in a NUL.
    const void *nul = std::memchr(begin, 0, size);
    return readJson(begin, nul ? static_cast<const char *>(nul) : begin + size);
}

QString writeChannelText(const json &value)
{
    ChannelBuffer buffer;
    const std::size_t length = writeJsonInto(value, buffer.bytes());
    // The buffer may be longer than the text, so length, not its size(), says where the text ends.
    if (length != std::string::npos)
        return QString::fromUtf8(buffer.bytes().data(), int(length));
    // The library writes what the quick writer leaves, or raises its error.
    const std::string text = writeJsonReference(value);
    return QString::fromUtf8(text.data(), int(text.size()));
}

OutgoingText writeOutgoingText(const json &value)
{
    ChannelBuffer buffer;
    const std::size_t length = writeJsonInto(value, buffer.bytes());
    if (length != std::string::npos)
        return OutgoingText::fromWritten(buffer, length);
    return OutgoingText::fromUtf8(writeJsonReference(value));
}

OutgoingText writePushText(const std::string &eventName, const json *data, const std::string &moduleName)
{
    ChannelBuffer buffer;
    const std::size_t length = writePushInto(eventName, data, moduleName, buffer.bytes());
    if (length != std::string::npos)
        return OutgoingText::fromWritten(buffer, length);
    // The library reports the envelope's first bad string itself.
    json envelope = {{"event", eventName}, {"module", moduleName}};
    // A null pointer leaves "data" out, while a pointer to a JSON null writes it. Only this
    // fallback copies the data.
    if (data)
        envelope["data"] = *data;
    return OutgoingText::fromUtf8(writeJsonReference(envelope));
}

} // namespace Kavri
