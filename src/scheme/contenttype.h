// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_CONTENTTYPE_H
#define KAVRI_CONTENTTYPE_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace Kavri {

// The Content-Type the app scheme sends for a file, by its extension (any
// case): what bundlers emit and browsers insist on, such as text/javascript
// for modules and application/wasm for streaming compilation. Text types
// name UTF-8. Unknown extensions are application/octet-stream.
QByteArray contentTypeFor(const QString &fileName);

// Whether a Content-Type is an HTML document's, the one the scheme gives its
// Content-Security-Policy to.
bool isHtmlContentType(const QByteArray &contentType);

} // namespace Kavri

#endif // KAVRI_CONTENTTYPE_H
