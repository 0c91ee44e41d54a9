// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_PAGEURL_H
#define KAVRI_PAGEURL_H

#include <QtCore/QUrl>

namespace Kavri {

// The URL that shows the application's path (as "/settings") from a dev
// server at dev: the path goes under the dev server's own path, so that a
// server that serves the page under /app/ gets /app/settings. An invalid dev
// URL (no dev server) gives the bundle's URL, bundle.
QUrl pageUrlFor(const QUrl &dev, const QUrl &bundle);

} // namespace Kavri

#endif // KAVRI_PAGEURL_H
