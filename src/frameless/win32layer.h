// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FRAMELESS_WIN32LAYER_H
#define KAVRI_FRAMELESS_WIN32LAYER_H

// The Win32 side of NativeEventBackend: the message it reads and the window
// calls it makes, one function per call. win32layer_win.cpp forwards them to
// Windows; results are passed through unexamined.

#include "frameless/nativeeventrules.h"

#include <cstdint>

namespace Kavri {

// Laid out as the Windows MSG (checked against it in win32layer_win.cpp), so
// that the backend's message table can be driven with synthetic messages.
struct NativeMessage {
    void *hwnd;
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    std::uint32_t time;
    struct {
        std::int32_t x;
        std::int32_t y;
    } pt;
};

namespace Win32Api {

using WindowHandle = void *;

// GetWindowLongA / SetWindowLongA with GWL_STYLE.
std::uint32_t windowStyle(WindowHandle window);
void setWindowStyle(WindowHandle window, std::uint32_t style);

// DwmExtendFrameIntoClientArea with the same margin on all four sides, looked
// up in "dwmapi.dll" at run time. False when the library or function is missing.
bool extendFrameIntoClientArea(WindowHandle window, int margin);

std::intptr_t defWindowProc(WindowHandle window, unsigned message, std::uintptr_t wParam,
                            std::intptr_t lParam);

bool isZoomed(WindowHandle window);

// AdjustWindowRectEx applied to an all-zero rectangle, without menu or extended style.
FrameExtents adjustedFrame(std::uint32_t style);

void setWindowPos(WindowHandle window, int x, int y, int width, int height, unsigned flags);

// SendMessageW with WM_SYSCOMMAND, as a caption button sends it.
void sendSysCommand(WindowHandle window, std::uintptr_t command);

} // namespace Win32Api
} // namespace Kavri

#endif // KAVRI_FRAMELESS_WIN32LAYER_H
