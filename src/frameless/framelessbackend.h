// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FRAMELESS_FRAMELESSBACKEND_H
#define KAVRI_FRAMELESS_FRAMELESSBACKEND_H

#include <QtCore/QPoint>

#include <cstdint>
#include <functional>

class QByteArray;

namespace Kavri {

// How one platform moves and resizes a frameless window for FramelessHelper.
// The helper prepares the widget and owns the title-bar question; a backend
// turns the question into what its window system understands:
// NativeEventBackend answers the hit tests of Windows, WindowManagerBackend
// hands mouse drags to the window manager everywhere else.
class FramelessBackend
{
public:
    // Asked with a global point; true makes the point part of the title bar.
    using TitleBarQuestion = std::function<bool(QPoint)>;

    virtual ~FramelessBackend() = default;

    // A native event the host forwarded. True when it is answered, and only
    // then is *result written.
    virtual bool nativeEvent(const QByteArray &eventType, void *message, std::intptr_t *result) = 0;

protected:
    FramelessBackend() = default;
    FramelessBackend(const FramelessBackend &) = delete;
    FramelessBackend &operator=(const FramelessBackend &) = delete;
};

} // namespace Kavri

#endif // KAVRI_FRAMELESS_FRAMELESSBACKEND_H
