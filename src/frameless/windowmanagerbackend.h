// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FRAMELESS_WINDOWMANAGERBACKEND_H
#define KAVRI_FRAMELESS_WINDOWMANAGERBACKEND_H

#include "frameless/framelessbackend.h"
#include "frameless/framelessrules.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtGui/QCursor>

class QMouseEvent;
class QPointingDevice;
class QWidget;
class QWindow;

namespace Kavri {

// The backend where no window manager asks hit tests (X11, Wayland): watches
// the mouse events of the host's QWindow, which sees them before any child
// widget does, the page's render widget included, and hands drags to the
// window manager with startSystemMove/startSystemResize.
//
// A press on the title bar or a resize band is held back, and so is
// everything of that button until it is released: the window manager keeps
// the release of a drag, so a page that had seen the press would believe the
// button is still held. Only when the window manager refuses the drag does
// the page get the press, ahead of the motion. Either way the drag covers
// the pointer's whole way from the press (systemdragrules.h says when it
// starts on each window system).
class WindowManagerBackend final : public QObject, public FramelessBackend
{
    Q_OBJECT
public:
    // The title bar is asked when the left button goes down away from the
    // resize bands.
    WindowManagerBackend(QWidget *host, TitleBarQuestion isTitleBar);
    ~WindowManagerBackend() override;

    // Nothing to answer: this window system asks no questions.
    bool nativeEvent(const QByteArray &eventType, void *message, std::intptr_t *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Press {
        None,
        TitleBar,        // held back until the pointer moves or the button is released
        Border,          // likewise, over a resize band
        WindowManager,   // the window manager moves or resizes the window
        Consumed,        // a double-click that toggled the window's state
    };

    bool mousePress(QMouseEvent *event);
    bool mouseDoubleClick(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    bool hover(const QMouseEvent *event);

    // Watches the host's QWindow once Qt has made it.
    void attachWindow();
    void syncWindowPosition(const QMouseEvent *event);
    FrameEdges resizeEdgesAt(QPoint global) const;
    void showResizeCursor(FrameEdges edges);
    void restoreCursor();
    void replayPress();
    // Hands the held drag to the window system; `now` is where the pointer is.
    bool startSystemDrag(QPointF now);

    QWidget *host;
    QPointer<QWindow> window;
    TitleBarQuestion isTitleBar;

    Press press = Press::None;
    FrameEdges pressEdges = 0;
    QPointF pressLocal;
    QPointF pressWindow;
    QPointF pressScreen;
    Qt::KeyboardModifiers pressModifiers;
    Qt::MouseEventSource pressSource = Qt::MouseEventNotSynthesized;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QPointingDevice *pressDevice = nullptr;
#endif
    ulong pressTime = 0;
    bool replaying = false;
    bool onX11 = false;
    bool onWayland = false;

    // The last title-bar press that could begin a double-click.
    bool firstClickHeld = false;
    ulong firstClickTime = 0;
    QPoint firstClickAt;

    bool resizeCursorShown = false;
    Qt::CursorShape shownShape = Qt::ArrowCursor;
    QCursor cursorBeforeResize;
};

} // namespace Kavri

#endif // KAVRI_FRAMELESS_WINDOWMANAGERBACKEND_H
