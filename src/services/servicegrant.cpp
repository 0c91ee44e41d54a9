// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "services/servicegrant.h"

#include <kavri/webengineview.h>

namespace Kavri {

QList<QUrl> serviceOrigins(const QUrl &application, const QList<QUrl> &alsoGranted)
{
    QList<QUrl> origins{application};
    origins.append(alsoGranted);
    return origins;
}

void addService(WebEngineView &view, EventModule *module, const QList<QUrl> &alsoGranted)
{
    view.addEventModule(module, true, serviceOrigins(view.applicationUrl(), alsoGranted));
}

} // namespace Kavri
