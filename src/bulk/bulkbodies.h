// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_BULKBODIES_H
#define KAVRI_BULKBODIES_H

#include <QtCore/QtGlobal>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <cstddef>
#include <map>
#include <string>

namespace Kavri {

// Large texts for a page, kept for it to read once from the bulk scheme
// instead of riding the channel, where they would travel as JSON inside
// JSON. A body is named by 128 random bits from the system's generator,
// is given only to a request whose initiator has the origin of the
// document it was made for, goes once given, and goes with its owner's
// document. All bodies together hold at most Limit bytes; past it, texts
// keep the channel.
class BulkBodies
{
public:
    static constexpr std::size_t Limit = 256u * 1024 * 1024;

    static BulkBodies &instance();

    // Whether a body kept for the document at `document` could be taken by
    // it at all; keep() keeps none for any other.
    static bool servesDocument(const QUrl &document);

    // Keeps a UTF-8 text for the document at `document`, taking it over
    // (it is left as it was when refused); gives its name, or an empty one
    // when there is no room or the document could never read it.
    QString keep(std::string &&utf8, const QUrl &document, const void *owner);
    // The body of that name for a request from `initiator`, moved out and
    // removed; false, leaving it, when there is none or it is another origin's.
    bool take(const QString &name, const QUrl &initiator, std::string &body);
    // Drops every body of owner: its document has ended.
    void forget(const void *owner);

    std::size_t heldBytes() const { return held; }

private:
    struct Body
    {
        std::string bytes;
        QUrl document;
        const void *owner = nullptr;
    };
    std::map<QString, Body> bodies;
    std::size_t held = 0;
};

} // namespace Kavri

#endif // KAVRI_BULKBODIES_H
