// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/outgoingtext.h"

#include "bridge/channelbuffer.h"
#include "bulk/bulkrule.h"

namespace Kavri {

namespace {

// What a QString's text costs beside its characters.
constexpr std::size_t Overhead = 64;

} // namespace

OutgoingText::OutgoingText(QString text)
    : text(std::move(text))
{
}

OutgoingText OutgoingText::fromWritten(ChannelBuffer &buffer, std::size_t length)
{
    if (isLargeText(length))
        return fromUtf8(buffer.take(length));
    return OutgoingText(QString::fromUtf8(buffer.bytes().data(), int(length)));
}

OutgoingText OutgoingText::fromUtf8(std::string &&bytes)
{
    // Just one of the two members holds the text: a set utf8 marks the large form, and the other
    // methods choose their path by it.
    OutgoingText out;
    if (isLargeText(bytes.size()))
        out.utf8 = std::make_shared<std::string>(std::move(bytes));
    else
        out.text = QString::fromUtf8(bytes.data(), int(bytes.size()));
    return out;
}

std::size_t OutgoingText::utf8Size() const
{
    if (utf8)
        return utf8->size();
    std::size_t bytes = 0;
    const QChar *c = text.constData();
    const QChar *const end = c + text.size();
    // For example, U+20AC adds 3, while U+1F600 is two surrogates and adds 2 + 2 = 4.
    for (; c != end; ++c) {
        const char16_t u = c->unicode();
        // A surrogate pair is four bytes, two for each half.
        bytes += u < 0x80 ? 1 : u < 0x800 || QChar::isSurrogate(u) ? 2 : 3;
    }
    return bytes;
}

std::size_t OutgoingText::memoryBytes() const
{
    // A QString of 100 units counts 100 * 2 + 64 = 264. Outbox adds this when it keeps a text and
    // subtracts it on removal, so it must not change meanwhile.
    return (utf8 ? utf8->size() : std::size_t(text.size()) * sizeof(QChar)) + Overhead;
}

QString OutgoingText::toString() const
{
    return utf8 ? QString::fromUtf8(utf8->data(), int(utf8->size())) : text;
}

std::string OutgoingText::takeUtf8() &&
{
    if (!utf8)
        return text.toStdString();
    // The last owner may give its bytes away; with copies alive, a move would empty the text they
    // still share.
    if (utf8.use_count() == 1)
        return std::move(*utf8);
    return *utf8;
}

} // namespace Kavri
