// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_ORIGIN_H
#define KAVRI_ORIGIN_H

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace Kavri {

/*
 * The origin of a URL, as the web engine decides whose a document or a
 * request is: a scheme, a host and an effective port, or opaque. Every rule
 * of the library that asks "is this the same origin" asks it here, so that
 * none of them disagrees with another.
 *
 * - http, https, ws and wss have their default port spelled out or not
 *   (http://a and http://a:80 are one origin);
 * - hosts compare in their ASCII form, case-insensitively (an IDN and its
 *   punycode are one host);
 * - blob: and filesystem: URLs have the origin of the URL inside them;
 * - file: and qrc: documents have one origin per host (file:///a/x and
 *   file:///b/y are one origin: the directory rule of the bridge is a rule
 *   of its own, over the origin and the path);
 * - data:, about:, javascript:, "null", invalid URLs and a scheme that needs
 *   a host but has none are opaque.
 *
 * An opaque origin is equal to nothing, not even another opaque one: there
 * is no telling two of them apart, so neither may speak for the other.
 */
class Origin
{
public:
    // Opaque.
    Origin() = default;
    // The origin of a document or request URL, or of an origin as the web
    // engine reports one ("http://host:port/", "qrc:", "file:///", "null").
    static Origin of(const QUrl &url);

    bool isOpaque() const { return opaque; }
    QString scheme() const { return schemeName; }
    // In ASCII (punycode), lower case; empty for file: and qrc: on this machine.
    QString host() const { return hostName; }
    // The port, with the scheme's default filled in; -1 where it has none.
    int port() const { return portNumber; }

    // The one equality: false whenever either side is opaque.
    bool operator==(const Origin &other) const;
    bool operator!=(const Origin &other) const { return !(*this == other); }

    // "scheme://host:port" (the port only when not the default), or "null".
    QString toString() const;

    // The default port of a scheme that has one, else -1.
    static int defaultPort(const QString &scheme);

private:
    QString schemeName;
    QString hostName;
    int portNumber = -1;
    bool opaque = true;
};

// Whether the two URLs are of one (non-opaque) origin.
bool sameOrigin(const QUrl &a, const QUrl &b);

} // namespace Kavri

#endif // KAVRI_ORIGIN_H
