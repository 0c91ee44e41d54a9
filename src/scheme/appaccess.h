// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_APPACCESS_H
#define KAVRI_APPACCESS_H

#include <QtCore/QUrl>

namespace Kavri {

// Whether a request for an app-scheme URL may be answered, by who started
// it: the host or the user (no initiator: loads, reloads, typed URLs) and
// the application's own documents (the initiator is the request's origin).
// Every other page, opaque origins ("null": sandboxed frames, data:)
// included, gets none of the application's files.
bool appRequestAllowed(const QUrl &initiator, const QUrl &request);

} // namespace Kavri

#endif // KAVRI_APPACCESS_H
