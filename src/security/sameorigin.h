// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_SAMEORIGIN_H
#define KAVRI_SAMEORIGIN_H

#include <QtCore/QUrl>

namespace Kavri {

/*
 * Whether \a origin, as the web engine reports one ("http://host:port/",
 * "qrc:", "file:///"), is the origin of the document at \a document: the
 * same scheme, host and port, the default port of http and https spelled
 * out or not. An opaque origin ("null", empty) is nobody's.
 */
bool sameOrigin(const QUrl &origin, const QUrl &document);

} // namespace Kavri

#endif // KAVRI_SAMEORIGIN_H
