// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "scheme/appaccess.h"

namespace Kavri {

// Compares scheme, host and port piece by piece. An opaque "null" initiator parses as a bare path
// without scheme or host, so it fails; port(-1) makes two absent ports equal.
bool appRequestAllowed(const QUrl &initiator, const QUrl &request)
{
    if (initiator.isEmpty())
        return true;
    return initiator.isValid() && !request.scheme().isEmpty()
        && initiator.scheme() == request.scheme()
        && initiator.host(QUrl::FullyEncoded).toLower() == request.host(QUrl::FullyEncoded).toLower()
        && !initiator.host().isEmpty() && initiator.port(-1) == request.port(-1);
}

} // namespace Kavri
