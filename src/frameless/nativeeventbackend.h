// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FRAMELESS_NATIVEEVENTBACKEND_H
#define KAVRI_FRAMELESS_NATIVEEVENTBACKEND_H

#include "frameless/framelessbackend.h"

#include <QtCore/QMetaObject>

class QWidget;

namespace Kavri {

// The Windows backend: the window keeps its native frame styles, so the
// window manager resizes, snaps and maximises it, and the helper answers the
// window manager's questions (non-client size, hit tests, maximised size)
// from the host's native events. Every system call goes through the Win32
// layer (win32layer.h).
class NativeEventBackend final : public FramelessBackend
{
public:
    // isMaximizeButton is asked before isTitleBar, for the page's maximise button.
    NativeEventBackend(QWidget *host, TitleBarQuestion isTitleBar, TitleBarQuestion isMaximizeButton,
                       bool extendFrame);
    ~NativeEventBackend() override;

    bool nativeEvent(const QByteArray &eventType, void *message, std::intptr_t *result) override;

private:
    int hitTest(std::intptr_t lParam) const;
    void screenChanged();

    QWidget *host;
    TitleBarQuestion isTitleBar;
    TitleBarQuestion isMaximizeButton;
    bool maximizeButtonPressed = false;
    QMetaObject::Connection screenConnection;
};

} // namespace Kavri

#endif // KAVRI_FRAMELESS_NATIVEEVENTBACKEND_H
