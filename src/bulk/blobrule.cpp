// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bulk/blobrule.h"

#include "security/origin.h"

namespace Kavri {

bool isOwnBlob(const QUrl &blob, const QUrl &document)
{
    if (blob.scheme() != QLatin1String("blob") || !document.isValid() || document.scheme().isEmpty())
        return false;
    const QUrl inner(blob.path(QUrl::FullyEncoded), QUrl::StrictMode);
    // The origin, then the blob's own name as its one path segment.
    const QString name = inner.path();
    if (!inner.isValid() || inner.hasQuery() || inner.hasFragment() || !inner.userInfo().isEmpty()
        || name.size() < 2 || !name.startsWith(QLatin1Char('/')) || name.indexOf(QLatin1Char('/'), 1) >= 0
        || blob.hasQuery() || blob.hasFragment())
        return false;
    return Origin::of(inner) == Origin::of(document);
}

} // namespace Kavri
