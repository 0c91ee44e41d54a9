// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "app/pageurl.h"

namespace Kavri {

// Puts the bundle's path, query and fragment on a copy of the dev URL, whose scheme, host and port
// stay.
QUrl pageUrlFor(const QUrl &dev, const QUrl &bundle)
{
    if (!dev.isValid() || dev.isEmpty())
        return bundle;
    QUrl url = dev;
    QString base = dev.path();
    // Without the chop, /app/ and /settings would join as /app//settings.
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + bundle.path());
    url.setQuery(bundle.query());
    url.setFragment(bundle.fragment());
    return url;
}

} // namespace Kavri
