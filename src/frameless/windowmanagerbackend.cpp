// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "frameless/windowmanagerbackend.h"

#include "frameless/systemdragrules.h"
#ifdef KAVRI_X11_SYSTEM_DRAG
#include "frameless/x11systemdrag.h"
#endif

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QStyleHints>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <utility>

namespace Kavri {

namespace {

Qt::CursorShape resizeCursorShape(FrameEdges edges)
{
    const bool horizontal = edges & (LeftFrameEdge | RightFrameEdge);
    const bool vertical = edges & (TopFrameEdge | BottomFrameEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right share one diagonal.
        const bool falling = bool(edges & LeftFrameEdge) == bool(edges & TopFrameEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// Qt 6 names an event's points after what they are relative to.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
QPointF localPoint(const QMouseEvent *event) { return event->position(); }
QPointF windowPoint(const QMouseEvent *event) { return event->scenePosition(); }
QPointF screenPoint(const QMouseEvent *event) { return event->globalPosition(); }
#else
QPointF localPoint(const QMouseEvent *event) { return event->localPos(); }
QPointF windowPoint(const QMouseEvent *event) { return event->windowPos(); }
QPointF screenPoint(const QMouseEvent *event) { return event->screenPos(); }
#endif

} // namespace

WindowManagerBackend::WindowManagerBackend(QWidget *host, TitleBarQuestion isTitleBar)
    : host(host)
    , isTitleBar(std::move(isTitleBar))
{
    onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    onWayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    // Not creating the native window here: a geometry set on a native
    // window before it shows leaves Qt on X11 with a wrong idea of where it
    // is, and everything mapped to the screen (menus) off by that much.
    attachWindow();
    if (!window)
        host->installEventFilter(this);
}

void WindowManagerBackend::attachWindow()
{
    if (window)
        return;
    window = host->window()->windowHandle();
    if (window) {
        window->installEventFilter(this);
        host->removeEventFilter(this);
    }
}

WindowManagerBackend::~WindowManagerBackend()
{
    restoreCursor();
}

bool WindowManagerBackend::nativeEvent(const QByteArray &, void *, std::intptr_t *)
{
    return false;
}

bool WindowManagerBackend::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == host && !window) {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
            attachWindow();
        return false;
    }
    if (watched != window || replaying)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonDblClick:
        return mouseDoubleClick(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent *>(event));
    case QEvent::Leave:
        restoreCursor();
        return false;
    default:
        return false;
    }
}

bool WindowManagerBackend::mousePress(QMouseEvent *event)
{
    // Any button: a right press opens the page's context menu, which is
    // placed through the same mapping.
    syncWindowPosition(event);
    if (event->button() != Qt::LeftButton)
        return false;
    // The window manager kept the release of an earlier operation.
    press = Press::None;

    const QPoint global = screenPoint(event).toPoint();
    pressEdges = resizeEdgesAt(global);
    if (pressEdges)
        press = Press::Border;
    else if (isTitleBar(global))
        press = Press::TitleBar;
    else
        return false;
    pressLocal = localPoint(event);
    pressWindow = windowPoint(event);
    pressScreen = screenPoint(event);
    pressModifiers = event->modifiers();
    pressSource = event->source();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    pressDevice = event->pointingDevice();
#endif
    pressTime = event->timestamp();

    const bool titleBar = press == Press::TitleBar;
    bool second = false;
    if (titleBar) {
        const QStyleHints *hints = QGuiApplication::styleHints();
        second = firstClickHeld
            && maySecondClick(firstClickTime, firstClickAt.x(), firstClickAt.y(), pressTime, global.x(), global.y(),
                              hints->mouseDoubleClickInterval(), hints->mouseDoubleClickDistance());
        // As Qt counts them: a third press begins a new pair.
        firstClickHeld = !second;
        firstClickTime = pressTime;
        firstClickAt = global;
    }
    if (dragStartsAtPress(onWayland, titleBar, second)) {
        if (startSystemDrag(pressScreen)) {
            press = Press::WindowManager;
            return true;
        }
        press = Press::None;
        return false;
    }
    return true;
}

bool WindowManagerBackend::mouseDoubleClick(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    if (press != Press::TitleBar)
        // The page has no press to go with it.
        return press != Press::None;
    press = Press::Consumed;
    if (host->isMaximized())
        host->showNormal();
    else
        host->showMaximized();
    return true;
}

bool WindowManagerBackend::mouseMove(QMouseEvent *event)
{
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    switch (press) {
    case Press::TitleBar:
    case Press::Border: {
        if (!leftHeld)
            break;
        if (startSystemDrag(screenPoint(event))) {
            press = Press::WindowManager;
            return true;
        }
        press = Press::None;
        replayPress();
        return false;
    }
    case Press::WindowManager:
    case Press::Consumed:
        if (leftHeld)
            return true;
        break;
    case Press::None:
        break;
    }
    press = Press::None;
    return event->buttons() == Qt::NoButton && hover(event);
}

bool WindowManagerBackend::mouseRelease(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || press == Press::None)
        return false;
    press = Press::None;
    return true;
}

// The bands lie outside the client area on Windows: the page gets no moves
// there, and its cursor updates cannot fight the resize cursor.
bool WindowManagerBackend::hover(const QMouseEvent *event)
{
    syncWindowPosition(event);
    if (const FrameEdges edges = resizeEdgesAt(screenPoint(event).toPoint())) {
        showResizeCursor(edges);
        return true;
    }
    restoreCursor();
    return false;
}

// Qt 6 on X11 maps between window and screen with the position of the last
// configure event, which a reparenting window manager can leave wrong (openbox:
// (0, 0) until the window first moves or resizes). The title-bar question and
// Qt's own move and resize requests start from that position; a pointer
// event knows where the window really is.
void WindowManagerBackend::syncWindowPosition(const QMouseEvent *event)
{
    if (!window || !onX11 || window->windowStates() != Qt::WindowNoState)
        return;
    const QPoint actual = (screenPoint(event) - windowPoint(event)).toPoint();
    const QPoint off = actual - window->position();
    // Rounding at fractional scales is no reason to move the window.
    if (qAbs(off.x()) > 2 || qAbs(off.y()) > 2)
        window->setPosition(actual);
}

FrameEdges WindowManagerBackend::resizeEdgesAt(QPoint global) const
{
    const Qt::WindowStates state = host->windowState() & ~Qt::WindowActive;
    if (state != Qt::WindowNoState || host->minimumSize() == host->maximumSize())
        return 0;
    const QPoint local = host->mapFromGlobal(global);
    return frameEdgesAt(local.x(), local.y(), host->width(), host->height());
}

void WindowManagerBackend::showResizeCursor(FrameEdges edges)
{
    const Qt::CursorShape shape = resizeCursorShape(edges);
    const QCursor current = window->cursor();
    // A widget that set its cursor since the last band move (the page answers
    // moves late) decides what the window shows after the band.
    if (!resizeCursorShown || current.shape() != shownShape)
        cursorBeforeResize = current;
    resizeCursorShown = true;
    shownShape = shape;
    if (current.shape() != shape)
        window->setCursor(shape);
}

void WindowManagerBackend::restoreCursor()
{
    if (!resizeCursorShown)
        return;
    resizeCursorShown = false;
    if (window)
        window->setCursor(cursorBeforeResize);
}

bool WindowManagerBackend::startSystemDrag(QPointF now)
{
#ifdef KAVRI_X11_SYSTEM_DRAG
    if (onX11) {
        const QPointF travelled = (now - pressScreen) * window->devicePixelRatio();
        return startX11SystemDrag(window, pressEdges, travelled.toPoint());
    }
#else
    Q_UNUSED(now)
#endif
    return pressEdges ? window->startSystemResize(Qt::Edges(pressEdges)) : window->startSystemMove();
}

// The window manager refused the drag: the page gets the press it was
// denied, before the motion that follows it.
void WindowManagerBackend::replayPress()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QMouseEvent replay(QEvent::MouseButtonPress, pressLocal, pressWindow, pressScreen, Qt::LeftButton,
                       Qt::LeftButton, pressModifiers, pressSource, pressDevice);
#else
    QMouseEvent replay(QEvent::MouseButtonPress, pressLocal, pressWindow, pressScreen, Qt::LeftButton,
                       Qt::LeftButton, pressModifiers, pressSource);
#endif
    replay.setTimestamp(pressTime);
    replaying = true;
    QCoreApplication::sendEvent(window, &replay);
    replaying = false;
}

} // namespace Kavri
