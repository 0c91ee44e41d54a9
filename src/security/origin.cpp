// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "security/origin.h"

namespace Kavri {

namespace {

// Schemes whose URLs are nobody's: their documents get an opaque origin.
bool isOpaqueScheme(const QString &scheme)
{
    static const char *const opaque[] = {"data", "about", "javascript"};
    for (const char *name : opaque) {
        if (scheme == QLatin1String(name))
            return true;
    }
    return false;
}

// Schemes of the standard (host-carrying) syntax: without a host such a
// URL names nothing. The application's scheme kavri: is registered so.
bool needsHost(const QString &scheme)
{
    static const char *const hosted[] = {"http", "https", "ws", "wss", "ftp", "kavri"};
    for (const char *name : hosted) {
        if (scheme == QLatin1String(name))
            return true;
    }
    return false;
}

} // namespace

int Origin::defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        return 80;
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return 443;
    if (scheme == QLatin1String("ftp"))
        return 21;
    return -1;
}

Origin Origin::of(const QUrl &url)
{
    Origin origin;
    if (!url.isValid())
        return origin;
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty() || isOpaqueScheme(scheme))
        return origin;
    if (scheme == QLatin1String("blob") || scheme == QLatin1String("filesystem")) {
        // The origin of the document that made it; never nested.
        const QUrl inner(url.path(QUrl::FullyEncoded), QUrl::StrictMode);
        const QString innerScheme = inner.scheme().toLower();
        if (innerScheme == QLatin1String("blob") || innerScheme == QLatin1String("filesystem"))
            return origin;
        return of(inner);
    }
    // QUrl gives the host in ASCII (punycode) once fully encoded.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty() && needsHost(scheme))
        return origin;
    origin.schemeName = scheme;
    origin.hostName = host;
    origin.portNumber = url.port(defaultPort(scheme));
    origin.opaque = false;
    return origin;
}

bool Origin::operator==(const Origin &other) const
{
    return !opaque && !other.opaque && schemeName == other.schemeName && hostName == other.hostName
        && portNumber == other.portNumber;
}

QString Origin::toString() const
{
    if (opaque)
        return QStringLiteral("null");
    QString text = schemeName + QStringLiteral("://") + hostName;
    if (portNumber != -1 && portNumber != defaultPort(schemeName))
        text += QLatin1Char(':') + QString::number(portNumber);
    return text;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return Origin::of(a) == Origin::of(b);
}

} // namespace Kavri
