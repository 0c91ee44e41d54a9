// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/qframelesshelper.h>

#include "frameless/framelessrules.h"
#include "frameless/win32layer.h"
#if !defined(Q_OS_WIN)
#include "frameless/systemmovefilter.h"
#endif

#include <QtCore/QCoreApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

namespace {

// Makes the host a frameless Qt window while its native window gets a framed style, and answers
// the native messages that follow from that. Construction sets the flags, creates the native
// window, connects to it and then rewrites its style. Afterwards control comes in through
// nativeEvent(), which sorts messages with routeMessage() and passes position questions to
// hitTest(). The title-bar question goes out as the checkTitleBar signal, whose return value is
// the answer; with no slot connected it is false.
Kavri::Win32::WindowHandle nativeHandle(QWidget *widget)
{
    return reinterpret_cast<Kavri::Win32::WindowHandle>(widget->winId());
}

QWindow *hostWindow(QWidget *widget)
{
    return widget->window()->windowHandle();
}

} // namespace

QFramelessHelper::QFramelessHelper(QWidget *hostWidget, QWidget *titleBarOwner, bool extendFrame,
                                   QObject *parent)
    : QObject(parent)
    , hostWidget(hostWidget)
{
    // Changing the flags can recreate the native window, so this precedes taking the handle, which
    // could otherwise go stale.
    hostWidget->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    QCoreApplication::setAttribute(Qt::AA_NativeWindows, false);

    // winId() creates the native window if there is none yet; before that windowHandle() is null
    // and the connections below would be skipped.
    const Kavri::Win32::WindowHandle window = nativeHandle(hostWidget);

    if (QWindow *handle = hostWindow(hostWidget)) {
        connect(handle, SIGNAL(screenChanged(QScreen*)), this, SLOT(screenChanged(QScreen*)));
#if !defined(Q_OS_WIN)
        // No window manager here asks hit tests: the same rules and title-bar
        // question drive its move and resize requests from the mouse events.
        new Kavri::SystemMoveFilter(hostWidget, handle,
                                    [this](QPoint pos) { return checkTitleBar(pos); }, this);
#endif
    }
    // Checked first so that an owner without the slot costs no warning from connect.
    if (titleBarOwner && titleBarOwner->metaObject()->indexOfSlot("checkTitleBar(QPoint)") >= 0)
        connect(this, SIGNAL(checkTitleBar(QPoint)), titleBarOwner, SLOT(checkTitleBar(QPoint)));

    Kavri::Win32::setWindowStyle(window, Kavri::framedStyle(Kavri::Win32::windowStyle(window)));

    if (extendFrame)
        Kavri::Win32::extendFrameIntoClientArea(window, Kavri::Win::DwmFrameMargin);
}

QFramelessHelper::~QFramelessHelper() = default;

bool QFramelessHelper::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    using Kavri::MessageRoute;

    // Against a QByteArray, not a C string: the length is compared first, and
    // this runs on every mouse move over the window.
    if (eventType != QByteArrayLiteral("windows_generic_MSG") || !message || !result)
        return false;
    const auto *msg = static_cast<const Kavri::NativeMessage *>(message);

    switch (Kavri::routeMessage(msg->message, msg->wParam)) {
    case MessageRoute::WholeWindowIsClient:
        *result = 0;
        return true;
    case MessageRoute::HitTest:
        *result = hitTest(msg->lParam);
        return true;
    // Returning true keeps Qt from the message, so the default processing is run by hand. The
    // margins are worked out anew from the zoomed state at each such message.
    case MessageRoute::MinMaxInfo: {
        const Kavri::FrameMargins margins = Kavri::maximisedMargins(
            Kavri::Win32::isZoomed(msg->hwnd),
            Kavri::Win32::adjustedFrame(Kavri::Win::OverlappedWindowStyle));
        hostWidget->setContentsMargins(margins.left, margins.top, margins.right, margins.bottom);
        *result = long(Kavri::Win32::defWindowProc(msg->hwnd, msg->message, msg->wParam,
                                                   msg->lParam));
        return true;
    }
    case MessageRoute::Suspend:
        hostWidget->showMinimized();
        // The message goes on to Qt, with *result left untouched.
        return false;
    case MessageRoute::NotHandled:
        break;
    }
    return false;
}

int QFramelessHelper::hitTest(std::intptr_t lParam)
{
    const Kavri::FramePoint native = Kavri::cursorFromLParam(lParam);
    const QWindow *window = hostWindow(hostWidget);
    const QScreen *screen = window ? window->screen() : nullptr;
    const QPoint screenTopLeft = screen ? screen->geometry().topLeft() : QPoint();
    const Kavri::FramePoint logical = Kavri::nativeToLogical(
        native.x, native.y, screen != nullptr, {screenTopLeft.x(), screenTopLeft.y()},
        screen ? screen->devicePixelRatio() : 1.0);

    const QPoint global(logical.x, logical.y);
    const QPoint local = hostWidget->mapFromGlobal(global);
    // Bands are tested in the host's coordinates and come first: where a title bar reaches into a
    // band, resizing wins and the signal is not emitted. Zero means no band; the title-bar
    // question then gets the global point.
    if (const int band = Kavri::hitTestBand(local.x(), local.y(), hostWidget->width(),
                                            hostWidget->height()))
        return band;
    return checkTitleBar(global) ? Kavri::Win::HitCaption : Kavri::Win::HitClient;
}

void QFramelessHelper::screenChanged(QScreen *screen)
{
    Q_UNUSED(screen)
    const QSize size = hostWidget->size();
    // The flags include SWP_NOMOVE, so the position 0, 0 is ignored; SWP_FRAMECHANGED makes
    // Windows work out the frame again.
    Kavri::Win32::setWindowPos(nativeHandle(hostWidget), 0, 0, size.width(), size.height(),
                               Kavri::Win::ScreenChangePositionFlags);
}
