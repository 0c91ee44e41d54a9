// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_SERVICEGRANT_H
#define KAVRI_SERVICEGRANT_H

#include <QtCore/QList>
#include <QtCore/QUrl>

namespace Kavri {

// The origins a desktop service is granted to: the application's own and
// those the host adds. Never empty, since an empty list grants every
// document the bridge answers; an application URL without an origin of
// its own (about:blank, data:) grants nobody.
QList<QUrl> serviceOrigins(const QUrl &application, const QList<QUrl> &alsoGranted);

} // namespace Kavri

#endif // KAVRI_SERVICEGRANT_H
