// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/crashrecovery.h"

#include "view/screenrules.h"

#include <kavri/webengineview.h>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QWebEnginePage>

#include <memory>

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
    const bool reload = mayReloadAfterCrash(crashes, now);
    crashes.erase(std::remove_if(crashes.begin(), crashes.end(), [now](qint64 at) { return now - at >= CrashSpanMs; }),
                  crashes.end());
    crashes.append(now);
    if (!reload) {
        Q_EMIT unrecovered();
        return;
    }
    // A host that reloads the page itself, in its own pageGone() slot or
    // queued right after it, gets its one load: the recovery waits a moment
    // and stays out once a load or a new renderer has started.
    const QPointer<QWebEnginePage> page = view->page();
    auto started = std::make_shared<bool>(false);
    const auto loading = connect(page, &QWebEnginePage::loadStarted, this, [started] { *started = true; });
    const auto renderer = connect(page, &QWebEnginePage::renderProcessPidChanged, this, [started](qint64 pid) {
        if (pid > 0)
            *started = true;
    });
    QTimer::singleShot(HostReloadGraceMs, this, [this, page, started, loading, renderer] {
        disconnect(loading);
        disconnect(renderer);
        if (!*started && page && view->page() == page)
            view->reload();
    });
}

} // namespace Kavri
