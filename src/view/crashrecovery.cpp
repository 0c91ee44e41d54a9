// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/crashrecovery.h"

#include "view/screenrules.h"

#include <kavri/webengineview.h>

#include <QtCore/QTimer>

#include <algorithm>

namespace Kavri {

// While recovery is on, stamps each crash with the milliseconds since construction; the earlier
// stamps decide between a queued reload and unrecovered().
CrashRecovery::CrashRecovery(WebEngineView *view)
    : QObject(view)
    , view(view)
{
    clock.start();
    connect(view, &WebEngineView::pageGone, this, &CrashRecovery::pageGone);
}

void CrashRecovery::pageGone(bool crashed)
{
    if (!crashed)
        return;
    if (!enabled) {
        Q_EMIT unrecovered();
        return;
    }
    const qint64 now = clock.elapsed();
    // Judged before this crash is appended: the list holds earlier ones, old stamps included.
    const bool reload = mayReloadAfterCrash(crashes, now);
    // Keeps the list short; a stamp exactly CrashSpanMs old goes too.
    crashes.erase(std::remove_if(crashes.begin(), crashes.end(), [now](qint64 at) { return now - at >= CrashSpanMs; }),
                  crashes.end());
    crashes.append(now);
    if (!reload) {
        Q_EMIT unrecovered();
        return;
    }
    QTimer::singleShot(0, this, [this] { view->reload(); });
}

} // namespace Kavri
