// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The Win32 layer over the emulated desktop: window state is read from it and
// every call is recorded there, for the tests to examine.
#include "emulateddesktop.h"

namespace KavriTest {

EmulatedDesktop &emulatedDesktop()
{
    static EmulatedDesktop instance;
    return instance;
}

} // namespace KavriTest

namespace Kavri {
namespace Win32Api {

namespace {
using KavriTest::emulatedDesktop;

constexpr std::uint32_t WS_THICKFRAME = 0x00040000u;
constexpr std::uint32_t WS_CAPTION = 0x00C00000u;
// Frame and caption of a 96 dpi desktop.
constexpr int SizingFrame = 8;
constexpr int CaptionHeight = 23;
} // namespace

std::uint32_t windowStyle(WindowHandle window)
{
    const auto &styles = emulatedDesktop().styles;
    const auto it = styles.find(window);
    return it == styles.end() ? emulatedDesktop().initialStyle : it->second;
}

void setWindowStyle(WindowHandle window, std::uint32_t style)
{
    emulatedDesktop().styles[window] = style;
}

bool extendFrameIntoClientArea(WindowHandle window, int margin)
{
    if (!emulatedDesktop().dwmAvailable)
        return false;
    emulatedDesktop().frameExtensionCalls.push_back({window, margin});
    return true;
}

std::intptr_t defWindowProc(WindowHandle window, unsigned message, std::uintptr_t wParam,
                            std::intptr_t lParam)
{
    emulatedDesktop().defWindowProcCalls.push_back({window, message, wParam, lParam});
    return emulatedDesktop().defWindowProcResult;
}

bool isZoomed(WindowHandle window)
{
    return emulatedDesktop().zoomed.count(window) != 0;
}

FrameExtents adjustedFrame(std::uint32_t style)
{
    const int frame = (style & WS_THICKFRAME) ? SizingFrame : 0;
    const int caption = (style & WS_CAPTION) == WS_CAPTION ? CaptionHeight : 0;
    return {-frame, -(frame + caption), frame, frame};
}

void setWindowPos(WindowHandle window, int x, int y, int width, int height, unsigned flags)
{
    emulatedDesktop().positionCalls.push_back({window, x, y, width, height, flags});
}

void sendSysCommand(WindowHandle window, std::uintptr_t command)
{
    emulatedDesktop().sysCommandCalls.push_back({window, command});
}

} // namespace Win32Api
} // namespace Kavri
