// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_BLOBRULE_H
#define KAVRI_BLOBRULE_H

#include <QtCore/QUrl>

namespace Kavri {

// Whether blob is a blob: URL that a document at `document` made: its origin
// is the document's. Any other blob, and blobs of opaque origins
// ("blob:null/..."), are not the page's to give.
bool isOwnBlob(const QUrl &blob, const QUrl &document);

} // namespace Kavri

#endif // KAVRI_BLOBRULE_H
