#ifndef KAVRI_BENCH_BENCHSUPPORT_H
#define KAVRI_BENCH_BENCHSUPPORT_H

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace KavriBench {

// Call before the QApplication exists. Chromium refuses to start as root
// without --no-sandbox; normal users keep the sandbox.
inline void prepareWebEngine()
{
#if defined(Q_OS_UNIX)
    if (::geteuid() == 0) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--no-sandbox"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
    }
#endif
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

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
