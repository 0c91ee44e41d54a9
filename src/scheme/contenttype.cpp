// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "scheme/contenttype.h"

namespace Kavri {

namespace {

// Finds a content type by comparing a file name's lower-cased extension with a table, and
// recognises HTML types with or without parameters.
struct Type
{
    const char *extension;
    const char *contentType;
};

// Extensions must be written in lower case and without the dot, or the lookup never matches them.
const Type types[] = {
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"cjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"wasm", "application/wasm"},
    {"txt", "text/plain; charset=utf-8"},
    {"xml", "application/xml"},
    {"csv", "text/csv; charset=utf-8"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"gif", "image/gif"},
    {"ico", "image/x-icon"},
    {"bmp", "image/bmp"},
    {"mp4", "video/mp4"},
    {"webm", "video/webm"},
    {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg"},
    {"wav", "audio/wav"},
    {"pdf", "application/pdf"},
};

} // namespace

QByteArray contentTypeFor(const QString &fileName)
{
    const int slash = fileName.lastIndexOf(QLatin1Char('/'));
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The dot must come after the last slash: in "/a.b/README" the dot is at 2 and the slash at 4,
    // so the folder's dot is no extension. With neither present both are -1 and the lookup is
    // skipped.
    if (dot > slash) {
        // Just the last extension counts: "app.min.JS" is looked up as "js".
        const QByteArray extension = fileName.mid(dot + 1).toLower().toLatin1();
        for (const Type &type : types) {
            if (extension == type.extension)
                return QByteArray(type.contentType);
        }
    }
    return QByteArrayLiteral("application/octet-stream");
}

bool isHtmlContentType(const QByteArray &contentType)
{
    const int end = contentType.indexOf(';');
    // Qt 5 replies carry no parameters and Qt 6 ones may, so both forms must match. The whole type
    // is compared, so "text/html5" is not HTML.
    return contentType.left(end < 0 ? contentType.size() : end).trimmed().toLower() == "text/html";
}

} // namespace Kavri
