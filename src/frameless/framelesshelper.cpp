// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/framelesshelper.h>

#if defined(Q_OS_WIN)
#include "frameless/nativeeventbackend.h"
#else
#include "frameless/windowmanagerbackend.h"
#include "frameless/windowmenu.h"
#endif

#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>

namespace Kavri {

FramelessHelper::FramelessHelper(QWidget *hostWidget, QWidget *titleBarOwner, bool extendFrame,
                                 QObject *parent)
    : QObject(parent)
{
    hostWidget->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    QCoreApplication::setAttribute(Qt::AA_NativeWindows, false);

    // Checked first so that an owner without the slot costs no warning from connect.
    if (titleBarOwner && titleBarOwner->metaObject()->indexOfSlot("checkTitleBar(QPoint)") >= 0)
        connect(this, SIGNAL(checkTitleBar(QPoint)), titleBarOwner, SLOT(checkTitleBar(QPoint)));
    if (titleBarOwner && titleBarOwner->metaObject()->indexOfSlot("checkMaximizeButton(QPoint)") >= 0)
        connect(this, SIGNAL(checkMaximizeButton(QPoint)), titleBarOwner,
                SLOT(checkMaximizeButton(QPoint)));

    auto isTitleBar = [this](QPoint pos) { return checkTitleBar(pos); };
#if defined(Q_OS_WIN)
    // The window keeps the system's menu (the backend's window styles), which
    // Windows opens on Alt+Space, with its own keyboard moving and sizing.
    backend = std::make_unique<NativeEventBackend>(
        hostWidget, isTitleBar, [this](QPoint pos) { return checkMaximizeButton(pos); }, extendFrame);
#else
    // No window manager here asks hit tests: the same rules and title-bar
    // question drive its move and resize requests from the mouse events.
    Q_UNUSED(extendFrame)
    backend = std::make_unique<WindowManagerBackend>(hostWidget, isTitleBar);
    // Without a frame the window has no menu of the system's for the keyboard.
    new Kavri::WindowMenu(hostWidget, this);
#endif
}

FramelessHelper::~FramelessHelper() = default;

bool FramelessHelper::nativeEvent(const QByteArray &eventType, void *message, NativeEventResult *result)
{
    std::intptr_t answer = 0;
    if (!result || !backend->nativeEvent(eventType, message, &answer))
        return false;
    *result = NativeEventResult(answer);
    return true;
}

} // namespace Kavri
