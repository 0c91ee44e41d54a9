// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_OUTGOINGTEXT_H
#define KAVRI_OUTGOINGTEXT_H

#include <QtCore/QString>

#include <cstddef>
#include <memory>
#include <string>

namespace Kavri {

class ChannelBuffer;

/*
 * A text on its way to the page: a push or a deferred answer. A small one is
 * the QString the channel takes. A large one (isLargeText) stays the
 * writer's UTF-8 until its document's bulk form is known: read from the bulk
 * scheme it never becomes UTF-16, and only a text that must ride the channel
 * after all is converted, once, as it leaves. Copies share the bytes, so a
 * broadcast or a queued push costs no copy of them.
 */
class OutgoingText
{
public:
    OutgoingText() = default;
    // Every QString is a text as the channel carries it.
    OutgoingText(QString text); // NOLINT(google-explicit-constructor)
    OutgoingText(const char *) = delete;

    // A whole UTF-8 text (valid, as the writer writes): taken over when
    // large, otherwise made the channel's QString.
    static OutgoingText fromUtf8(std::string &&utf8);
    // The first `length` bytes of a buffer the writer wrote into: a small
    // text is converted from it, a large one takes the buffer's bytes over.
    static OutgoingText fromWritten(ChannelBuffer &buffer, std::size_t length);

    bool isUtf8() const { return bool(utf8); }
    // The text's UTF-8 bytes, counted for a QString without converting it.
    std::size_t utf8Size() const;
    // At least utf8Size(), at once: three bytes a UTF-16 unit.
    std::size_t utf8SizeAtMost() const { return utf8 ? utf8->size() : std::size_t(text.size()) * 3; }
    // What holding it costs, for the bounds on texts that wait.
    std::size_t memoryBytes() const;

    // The text as the channel carries it.
    QString toString() const;
    // Its UTF-8 bytes: moved out when no copy shares them, copied otherwise.
    std::string takeUtf8() &&;

private:
    QString text;
    std::shared_ptr<std::string> utf8;
};

} // namespace Kavri

#endif // KAVRI_OUTGOINGTEXT_H
