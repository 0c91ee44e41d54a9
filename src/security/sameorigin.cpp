// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "security/sameorigin.h"

namespace Kavri {

namespace {

// Compares two URLs by scheme, host and port, reading an omitted port as 80 for http and 443 for
// https.
int effectivePort(const QUrl &url)
{
    if (url.scheme() == QLatin1String("http"))
        return url.port(80);
    if (url.scheme() == QLatin1String("https"))
        return url.port(443);
    return url.port(-1);
}

} // namespace

bool sameOrigin(const QUrl &origin, const QUrl &document)
{
    if (!origin.isValid() || origin.scheme().isEmpty() || origin.scheme() != document.scheme())
        return false;
    // Two qrc: URLs without a port both give -1 here, so the ports agree and the hosts decide.
    return origin.host(QUrl::FullyEncoded).toLower() == document.host(QUrl::FullyEncoded).toLower()
        && effectivePort(origin) == effectivePort(document);
}

} // namespace Kavri
