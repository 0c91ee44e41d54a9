// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_BENCH_BENCHSUPPORT_H
#define KAVRI_BENCH_BENCHSUPPORT_H

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include "webengineenv.h"

namespace KavriBench {

// Geometry read before the window manager has placed the window is stale.
inline bool waitForExposure(QWidget *widget, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QWindow *window = widget->window()->windowHandle();
        if (window && window->isExposed())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return false;
}

} // namespace KavriBench

#endif // KAVRI_BENCH_BENCHSUPPORT_H
