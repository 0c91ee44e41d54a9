// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bulk/bulkbodies.h"

#include "security/sameorigin.h"

#include <QtCore/QRandomGenerator>

namespace Kavri {

namespace {

// A body is read by a request of its document's origin. file: and data:
// documents have an opaque one, so nothing can prove it is theirs.
bool readableBy(const QUrl &initiator, const QUrl &document)
{
    if (document.scheme() == QLatin1String("file") || document.scheme() == QLatin1String("data"))
        return false;
    return sameOrigin(initiator, document);
}

} // namespace

BulkBodies &BulkBodies::instance()
{
    static BulkBodies bodies;
    return bodies;
}

QString BulkBodies::keep(std::string &&bytes, const QUrl &document, const void *owner)
{
    if (bytes.size() > Limit - held)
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

bool BulkBodies::take(const QString &name, const QUrl &initiator, QByteArray &body)
{
    const auto found = bodies.find(name);
    if (found == bodies.end() || !readableBy(initiator, found->second.document))
        return false;
    const std::string &bytes = found->second.bytes;
    body = QByteArray(bytes.data(), int(bytes.size()));
    held -= bytes.size();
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
