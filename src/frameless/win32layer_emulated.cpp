// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "frameless/win32emulation.h"

namespace Kavri {

namespace Win32Emulation {

// Plays the desktop from one in-memory object, so window code runs without Windows. Queries answer
// from state held there, while position, frame-extension and default-procedure calls are appended
// to its lists in call order. A style written for a window is what the next query for it returns.
// Nothing is locked, so calls from several threads need their own synchronisation.
Desktop &desktop()
{
    static Desktop instance;
    return instance;
}

} // namespace Win32Emulation

namespace Win32 {

using Win32Emulation::desktop;

namespace {
constexpr std::uint32_t WS_THICKFRAME = 0x00040000u;
constexpr std::uint32_t WS_CAPTION = 0x00C00000u;
// Frame and caption of a 96 dpi desktop.
constexpr int SizingFrame = 8;
constexpr int CaptionHeight = 23;
} // namespace

std::uint32_t windowStyle(WindowHandle window)
{
    const auto &styles = desktop().styles;
    const auto it = styles.find(window);
    return it == styles.end() ? desktop().initialStyle : it->second;
}

void setWindowStyle(WindowHandle window, std::uint32_t style)
{
    desktop().styles[window] = style;
}

bool extendFrameIntoClientArea(WindowHandle window, int margin)
{
    if (!desktop().dwmAvailable)
        return false;
    desktop().frameExtensionCalls.push_back({window, margin});
    return true;
}

std::intptr_t defWindowProc(WindowHandle window, unsigned message, std::uintptr_t wParam,
                            std::intptr_t lParam)
{
    desktop().defWindowProcCalls.push_back({window, message, wParam, lParam});
    return desktop().defWindowProcResult;
}

bool isZoomed(WindowHandle window)
{
    return desktop().zoomed.count(window) != 0;
}

FrameExtents adjustedFrame(std::uint32_t style)
{
    const int frame = (style & WS_THICKFRAME) ? SizingFrame : 0;
    // The caption mask has two bits, and both must be set for the caption to count. With the
    // sizing bit as well, the result is {-8, -31, 8, 8}, since 8 + 23 = 31 above.
    const int caption = (style & WS_CAPTION) == WS_CAPTION ? CaptionHeight : 0;
    return {-frame, -(frame + caption), frame, frame};
}

void setWindowPos(WindowHandle window, int x, int y, int width, int height, unsigned flags)
{
    desktop().positionCalls.push_back({window, x, y, width, height, flags});
}

} // namespace Win32
} // namespace Kavri
