// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_BULKSCHEME_H
#define KAVRI_BULKSCHEME_H

#include <QtCore/QString>

class QWebEngineProfile;

namespace Kavri {

// "kavri-bulk:<name>", read by the page with XMLHttpRequest (fetch() of a
// custom scheme is refused on these Qt versions).
extern const char BulkScheme[];
// "kavri-bulk:warm-up", which the page's client reads once, empty, as soon
// as the host serves large texts: no body has that name (they are 32 hex digits).
extern const char BulkWarmUp[];

// Registers the scheme unless that is done; false when it is too late for
// this process (a web engine profile already exists), and bodies then keep
// the channel.
bool registerBulkScheme();
// Serves BulkBodies to the profile's pages, once per profile.
void serveBulkBodies(QWebEngineProfile *profile);

} // namespace Kavri

#endif // KAVRI_BULKSCHEME_H
