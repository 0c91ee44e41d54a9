// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bulk/bulkbodies.h"

#include <QtCore/QRandomGenerator>

namespace Kavri {

bool sameOrigin(const QUrl &initiator, const QUrl &document)
{
    // An opaque origin ("null", file: pages) matches nothing.
    if (!initiator.isValid() || initiator.scheme().isEmpty() || document.scheme().isEmpty()
        || document.scheme() == QLatin1String("file") || document.scheme() == QLatin1String("data"))
        return false;
    return initiator.scheme() == document.scheme() && initiator.host() == document.host()
        && initiator.port() == document.port();
}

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
    if (found == bodies.end() || !sameOrigin(initiator, found->second.document))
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
