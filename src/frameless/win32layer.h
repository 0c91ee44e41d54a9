// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FRAMELESS_WIN32LAYER_H
#define KAVRI_FRAMELESS_WIN32LAYER_H

// The window-manager calls of the frameless helper, one function per call.
// win32layer_win.cpp forwards them to Windows; elsewhere win32layer_emulated.cpp
// plays a desktop that behaves as the helper expects and records what it is
// asked to do (see win32emulation.h). Results are passed through unexamined.

#include "frameless/framelessrules.h"

#include <cstdint>

namespace Kavri {
namespace Win32 {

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

} // namespace Win32
} // namespace Kavri

#endif // KAVRI_FRAMELESS_WIN32LAYER_H
