// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_APPPATH_H
#define KAVRI_APPPATH_H

#include <QtCore/QString>

namespace Kavri {

// What a request path of the app scheme names inside the folder it serves.
struct AppPath
{
    // False: the path tries to leave the folder, or cannot be a file name.
    bool valid = false;
    // Decoded segments joined with '/', never starting with one; empty for
    // the folder itself.
    QString relative;
    // The last segment has no extension, as a history router's routes have:
    // such a path may be answered with the folder's index.html.
    bool route = false;
    // The path ends in a slash or a dot segment: it names a folder, which
    // is answered with its index.html, never with a file of that name.
    bool folder = false;
};

// Maps the percent-encoded path of a request URL. The engine has already
// resolved "." and ".." where they were written plainly, so whatever climbs
// after decoding is refused rather than resolved: "..", "%2e%2e", "%2f" and
// "%5c" in a segment, backslashes, NUL and drive letters (':').
AppPath mapAppPath(const QString &encodedPath);

} // namespace Kavri

#endif // KAVRI_APPPATH_H
