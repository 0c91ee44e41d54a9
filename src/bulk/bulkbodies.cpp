// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bulk/bulkbodies.h"

#include "security/origin.h"

#include <QtCore/QRandomGenerator>

namespace Kavri {

namespace {

// A body is read by a request of its document's origin.
bool readableBy(const QUrl &initiator, const QUrl &document)
{
    return BulkBodies::servesDocument(document) && sameOrigin(initiator, document);
}

} // namespace

bool BulkBodies::servesDocument(const QUrl &document)
{
    // Every file: page is of one origin, so a body kept for one would be
    // readable by any other; opaque documents (data:) are nobody's.
    return document.scheme() != QLatin1String("file") && !Origin::of(document).isOpaque();
}

BulkBodies &BulkBodies::instance()
{
    static BulkBodies bodies;
    return bodies;
}

QString BulkBodies::keep(std::string &&bytes, const QUrl &document, const void *owner)
{
    // No request could ever take it: the text goes whole instead.
    if (!servesDocument(document) || bytes.size() > Limit - held)
        return QString();
    quint32 bits[4];
    QRandomGenerator::system()->fillRange(bits);
    QString name;
    for (quint32 part : bits)
        name += QStringLiteral("%1").arg(part, 8, 16, QLatin1Char('0'));
    held += bytes.size();
    bodies[name] = Body{std::move(bytes), document, owner};
    return name;
}

bool BulkBodies::take(const QString &name, const QUrl &initiator, std::string &body)
{
    const auto found = bodies.find(name);
    if (found == bodies.end() || !readableBy(initiator, found->second.document))
        return false;
    // Moved: a body of 50 MB is not copied on its way out.
    body = std::move(found->second.bytes);
    held -= body.size();
    bodies.erase(found);
    return true;
}

void BulkBodies::forget(const void *owner)
{
    for (auto it = bodies.begin(); it != bodies.end();) {
        if (it->second.owner == owner) {
            held -= it->second.bytes.size();
            it = bodies.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Kavri
