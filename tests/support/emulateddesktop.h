// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTS_EMULATEDDESKTOP_H
#define KAVRI_TESTS_EMULATEDDESKTOP_H

// A Windows desktop for NativeEventBackend on platforms without one: the
// Win32 layer of the KavriEmulatedWin32 test library reads window state from
// here and records the calls it is asked to make.

#include "frameless/win32layer.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace KavriTest {

using Kavri::Win32Api::WindowHandle;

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

struct SysCommandCall {
    WindowHandle window;
    std::uintptr_t command;
};

struct EmulatedDesktop {
    // Style word of each window; windows not listed start with initialStyle.
    std::map<WindowHandle, std::uint32_t> styles;
    std::uint32_t initialStyle = 0;
    std::set<WindowHandle> zoomed;
    bool dwmAvailable = true;
    std::intptr_t defWindowProcResult = 0;

    std::vector<PositionCall> positionCalls;
    std::vector<FrameExtensionCall> frameExtensionCalls;
    std::vector<DefWindowProcCall> defWindowProcCalls;
    std::vector<SysCommandCall> sysCommandCalls;
};

// The process-wide emulated desktop; assign EmulatedDesktop() to start afresh.
EmulatedDesktop &emulatedDesktop();

} // namespace KavriTest

#endif // KAVRI_TESTS_EMULATEDDESKTOP_H
