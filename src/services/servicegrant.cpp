// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "services/servicegrant.h"

namespace Kavri {

QList<QUrl> serviceOrigins(const QUrl &application, const QList<QUrl> &alsoGranted)
{
    QList<QUrl> origins{application};
    origins.append(alsoGranted);
    return origins;
}

} // namespace Kavri
