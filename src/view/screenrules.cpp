// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/screenrules.h"

#include <algorithm>

namespace Kavri {

// Decides from its arguments alone, keeping no state between calls: the page's background colour,
// whether to reload after a crash, and what the fallback shows next. The caller stores the crash
// times and the FallbackState and passes them in again.
QColor pageBackground(int qtMajor, bool viewIsWindow, bool windowTranslucent, const QColor &windowColour,
                      bool covered)
{
    if (!covered && viewIsWindow)
        return QColor(Qt::white);
    if (!covered && (qtMajor < 6 || windowTranslucent))
        return QColor(Qt::transparent);
    // An invalid colour gives white, and a translucent one loses its alpha.
    QColor opaque = windowColour.isValid() ? windowColour : QColor(Qt::white);
    opaque.setAlpha(255);
    return opaque;
}

bool mayReloadAfterCrash(const QVector<qint64> &earlierCrashes, qint64 now, int limit, qint64 spanMs)
{
    // With limit 3, span 60000 and now 100000, crashes at 30000, 50000 and 90000 count as two;
    // this one makes three, so no reload. A crash exactly spanMs old no longer counts.
    const auto recent = std::count_if(earlierCrashes.begin(), earlierCrashes.end(),
                                      [&](qint64 at) { return at <= now && now - at < spanMs; });
    return recent + 1 < limit;
}

FallbackState nextFallbackState(FallbackState state, PageEvent event)
{
    switch (event) {
    case PageEvent::LoadStarted:
        // The fallback stays until the new document has shown it can draw.
        state.loadFailed = false;
        state.documentRefused = false;
        break;
    case PageEvent::LoadFailed:
        state.loadFailed = true;
        state.shown = FallbackReason::LoadFailed;
        break;
    case PageEvent::Refused:
        state.documentRefused = true;
        if (!state.loadFailed)
            state.shown = FallbackReason::Refused;
        break;
    case PageEvent::Accepted:
        state.documentRefused = false;
        // Only the refusal is lifted; a failed load or a crash stays shown.
        if (state.shown == FallbackReason::Refused)
            state.shown = FallbackReason::None;
        break;
    case PageEvent::Crashed:
        state.shown = FallbackReason::Crashed;
        break;
    case PageEvent::LoadSucceeded:
        // Also clears Crashed, once the reloaded document has neither failed nor been refused.
        if (!state.loadFailed && !state.documentRefused)
            state.shown = FallbackReason::None;
        break;
    }
    return state;
}

} // namespace Kavri
