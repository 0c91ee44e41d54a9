// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "frameless/nativeeventbackend.h"

#include "frameless/nativeeventrules.h"
#include "frameless/win32layer.h"

#include <QtCore/QByteArray>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <utility>

namespace Kavri {

namespace {

// Keeps the host's native window framed and answers the window messages that Qt forwards. The
// constructor adds the frame styles; from then on nativeEvent() lets routeMessage() classify each
// message and carries out the route with the Win32 layer, the host and the two title-bar
// questions. Positions arrive in native pixels and are made logical before Qt is asked, while
// screenChanged() turns the logical size back into native pixels. A pending press on the maximise
// button is carried from one message to the next.
Win32Api::WindowHandle nativeHandle(QWidget *widget)
{
    return reinterpret_cast<Win32Api::WindowHandle>(widget->winId());
}

QWindow *hostWindow(QWidget *widget)
{
    return widget->window()->windowHandle();
}

// Native pixels per logical one in the host's window.
double pixelRatio(QWidget *widget)
{
    const QWindow *window = hostWindow(widget);
    // Before the native window exists there is no QWindow, and lengths then pass through unscaled.
    return window ? window->devicePixelRatio() : 1.0;
}

} // namespace

NativeEventBackend::NativeEventBackend(QWidget *host, TitleBarQuestion isTitleBar,
                                       TitleBarQuestion isMaximizeButton, bool extendFrame)
    : host(host)
    , isTitleBar(std::move(isTitleBar))
    , isMaximizeButton(std::move(isMaximizeButton))
{
    // winId() creates the native window if there is none yet, so it comes before hostWindow(),
    // which would otherwise find no QWindow to connect to.
    const Win32Api::WindowHandle window = nativeHandle(host);
    if (QWindow *handle = hostWindow(host))
        screenConnection = QObject::connect(handle, &QWindow::screenChanged, [this] { screenChanged(); });

    Win32Api::setWindowStyle(window, framedStyle(Win32Api::windowStyle(window)));
    if (extendFrame)
        Win32Api::extendFrameIntoClientArea(window, WindowsCodes::DwmFrameMargin);
}

NativeEventBackend::~NativeEventBackend()
{
    // The lambda captures this and the connection has no receiver object to end it, so a QWindow
    // that outlives the backend would call into a destroyed object.
    QObject::disconnect(screenConnection);
}

bool NativeEventBackend::nativeEvent(const QByteArray &eventType, void *message, std::intptr_t *result)
{
    // Against a QByteArray, not a C string: the length is compared first, and
    // this runs on every mouse move over the window.
    if (eventType != QByteArrayLiteral("windows_generic_MSG") || !message || !result)
        return false;
    const auto *msg = static_cast<const NativeMessage *>(message);

    switch (routeMessage(msg->message, msg->wParam)) {
    // Answering 0 leaves the proposed window rectangle as the client area: the frame styles stay
    // set, yet no native frame takes up space.
    case MessageRoute::WholeWindowIsClient:
        *result = 0;
        return true;
    case MessageRoute::HitTest:
        *result = hitTest(msg->lParam);
        return true;
    case MessageRoute::MinMaxInfo: {
        // A window that is not maximised gets four zeros here, which also clears the margins left
        // from an earlier maximised state.
        const FrameMargins margins = logicalMargins(
            maximisedMargins(Win32Api::isZoomed(msg->hwnd),
                             Win32Api::adjustedFrame(WindowsCodes::OverlappedWindowStyle)),
            pixelRatio(host));
        host->setContentsMargins(margins.left, margins.top, margins.right, margins.bottom);
        *result = Win32Api::defWindowProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
        return true;
    }
    case MessageRoute::Suspend:
        // Returning false lets the suspend message go on to its usual handling after the window is
        // minimised.
        host->showMinimized();
        return false;
    case MessageRoute::MaximizeButton: {
        const MaximizeButtonStep step = maximizeButtonStep(msg->message, msg->wParam, maximizeButtonPressed,
                                                           Win32Api::isZoomed(msg->hwnd));
        // Stored even when the message is not handled, because a release elsewhere must clear the
        // pending press.
        maximizeButtonPressed = step.pressed;
        if (step.action == MaximizeButtonAction::NotHandled)
            return false;
        *result = 0;
        // Last: the window's own code runs inside it and may even delete the window.
        if (step.action != MaximizeButtonAction::Swallow)
            Win32Api::sendSysCommand(msg->hwnd, step.action == MaximizeButtonAction::Maximize
                                                    ? WindowsCodes::SysCommandMaximize
                                                    : WindowsCodes::SysCommandRestore);
        return true;
    }
    case MessageRoute::NotHandled:
        break;
    }
    return false;
}

int NativeEventBackend::hitTest(std::intptr_t lParam) const
{
    const FramePoint native = cursorFromLParam(lParam);
    const QWindow *window = hostWindow(host);
    const QScreen *screen = window ? window->screen() : nullptr;
    const QPoint screenTopLeft = screen ? screen->geometry().topLeft() : QPoint();
    const FramePoint logical = nativeToLogical(native.x, native.y, screen != nullptr,
                                               {screenTopLeft.x(), screenTopLeft.y()},
                                               screen ? screen->devicePixelRatio() : 1.0);

    const QPoint global(logical.x, logical.y);
    const QPoint local = host->mapFromGlobal(global);
    // The resize bands come first, so the window's edge still resizes where the title bar or the
    // maximise button reaches it.
    if (const int band = hitTestBand(local.x(), local.y(), host->width(), host->height()))
        return band;
    if (isMaximizeButton(global))
        return WindowsCodes::HitMaxButton;
    return isTitleBar(global) ? WindowsCodes::HitCaption : WindowsCodes::HitClient;
}

void NativeEventBackend::screenChanged()
{
    // Qt's size is logical; the window's is not.
    const QSize size = host->size();
    const double ratio = pixelRatio(host);
    // The flags keep position and stacking order, so both zeros are ignored. A logical width of
    // 800 at ratio 1.5 is set as 1200.
    Win32Api::setWindowPos(nativeHandle(host), 0, 0, nativeExtent(size.width(), ratio),
                           nativeExtent(size.height(), ratio), WindowsCodes::ScreenChangePositionFlags);
}

} // namespace Kavri
