// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "scheme/apppath.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace Kavri {

namespace {

// Expects a segment already split and percent-decoded, so a '/' found here was written as %2F.
bool isSafeSegment(const QString &segment)
{
    if (segment == QLatin1String(".."))
        return false;
    for (const QChar c : segment) {
        // ':' names a drive or an alternate data stream on Windows.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() == 0)
            return false;
    }
    return true;
}

} // namespace

AppPath mapAppPath(const QString &encodedPath)
{
    AppPath result;
    if (!encodedPath.isEmpty() && !encodedPath.startsWith(QLatin1Char('/')))
        return result;
    if (encodedPath.contains(QLatin1Char('\\')))
        return result;
    QStringList kept;
    const QStringList segments = encodedPath.split(QLatin1Char('/'));
    bool endsAsFolder = true;
    for (const QString &encoded : segments) {
        // Decoding after the split keeps "a%2Fb" one segment, which is then refused, and lets
        // "%2e%2e" be caught as "..".
        const QString segment = QUrl::fromPercentEncoding(encoded.toUtf8());
        if (!isSafeSegment(segment))
            return result;
        // Overwritten on each pass, so the last segment decides: "/docs/" ends true, "/docs"
        // false, both with relative "docs".
        endsAsFolder = segment.isEmpty() || segment == QLatin1String(".");
        if (endsAsFolder)
            continue;
        kept.append(segment);
    }
    result.valid = true;
    result.folder = endsAsFolder;
    result.relative = kept.join(QLatin1Char('/'));
    // Only the last name counts: "/v1.2/users" is a route, "/app.js" is not. Testing isEmpty()
    // first keeps last() off an empty list.
    result.route = kept.isEmpty() || !kept.last().contains(QLatin1Char('.'));
    return result;
}

} // namespace Kavri
