// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FRAMELESS_WIN32EMULATION_H
#define KAVRI_FRAMELESS_WIN32EMULATION_H

// The desktop behind the Win32 layer on platforms without Windows. Tests set
// window state here and read back the calls the helper made.

#include "frameless/win32layer.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace Kavri {
namespace Win32Emulation {

using Win32::WindowHandle;

struct PositionCall {
    WindowHandle window;
    int x;
    int y;
    int width;
    int height;
    unsigned flags;
};

struct FrameExtensionCall {
    WindowHandle window;
    int margin;
};

struct DefWindowProcCall {
    WindowHandle window;
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

struct Desktop {
    // Style word of each window; windows not listed start with initialStyle.
    std::map<WindowHandle, std::uint32_t> styles;
    std::uint32_t initialStyle = 0;
    std::set<WindowHandle> zoomed;
    bool dwmAvailable = true;
    std::intptr_t defWindowProcResult = 0;

    std::vector<PositionCall> positionCalls;
    std::vector<FrameExtensionCall> frameExtensionCalls;
    std::vector<DefWindowProcCall> defWindowProcCalls;
};

// The process-wide emulated desktop; assign Desktop() to start afresh.
Desktop &desktop();

} // namespace Win32Emulation
} // namespace Kavri

#endif // KAVRI_FRAMELESS_WIN32EMULATION_H
