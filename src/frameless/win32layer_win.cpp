// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "frameless/win32layer.h"

#include <windows.h>

#include <cstddef>

namespace Kavri {

// Checks at compile time that the hand-written message layout and codes agree with windows.h, then
// forwards the layer's calls to Win32. Window handles arrive as plain pointers and become HWND in
// hwndOf(). The calls share no variables and can be made in any order; only the DWM call is looked
// up at run time, the others are linked directly. Failures of the calls that change a window are
// not reported to the caller.
static_assert(sizeof(NativeMessage) == sizeof(MSG), "NativeMessage must be laid out as MSG");
// The size alone would not notice two fields of equal size changing places, such as wParam and
// lParam, so each offset is compared too.
static_assert(offsetof(NativeMessage, hwnd) == offsetof(MSG, hwnd), "MSG::hwnd");
static_assert(offsetof(NativeMessage, message) == offsetof(MSG, message), "MSG::message");
static_assert(offsetof(NativeMessage, wParam) == offsetof(MSG, wParam), "MSG::wParam");
static_assert(offsetof(NativeMessage, lParam) == offsetof(MSG, lParam), "MSG::lParam");
static_assert(offsetof(NativeMessage, time) == offsetof(MSG, time), "MSG::time");
static_assert(offsetof(NativeMessage, pt) == offsetof(MSG, pt), "MSG::pt");
static_assert(sizeof(NativeMessage::pt) == sizeof(POINT), "MSG::pt");

namespace WindowsCodes {
static_assert(MsgGetMinMaxInfo == WM_GETMINMAXINFO && MsgNcCalcSize == WM_NCCALCSIZE
                  && MsgNcHitTest == WM_NCHITTEST && MsgPowerBroadcast == WM_POWERBROADCAST
                  && PowerSuspend == PBT_APMSUSPEND && MsgLButtonUp == WM_LBUTTONUP
                  && MsgNcLButtonDown == WM_NCLBUTTONDOWN && MsgNcLButtonUp == WM_NCLBUTTONUP
                  && MsgNcLButtonDblClk == WM_NCLBUTTONDBLCLK && MsgSysCommand == WM_SYSCOMMAND
                  && SysCommandMaximize == SC_MAXIMIZE && SysCommandRestore == SC_RESTORE,
              "message codes");
static_assert(HitClient == HTCLIENT && HitCaption == HTCAPTION && HitMaxButton == HTMAXBUTTON
                  && HitLeft == HTLEFT
                  && HitRight == HTRIGHT && HitTop == HTTOP && HitTopLeft == HTTOPLEFT
                  && HitTopRight == HTTOPRIGHT && HitBottom == HTBOTTOM
                  && HitBottomLeft == HTBOTTOMLEFT && HitBottomRight == HTBOTTOMRIGHT,
              "hit-test codes");
// WS_OVERLAPPEDWINDOW is made of the same five bits, so FramedStyleBits and OverlappedWindowStyle
// have one value.
static_assert(FramedStyleBits == (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
                  && OverlappedWindowStyle == WS_OVERLAPPEDWINDOW
                  && ScreenChangePositionFlags == (SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED),
              "style and position flags");
} // namespace WindowsCodes

namespace Win32Api {

namespace {

HWND hwndOf(WindowHandle window)
{
    return static_cast<HWND>(window);
}

// dwmapi.h is not needed for one structure and one call made through a pointer.
struct DwmMargins {
    // The order is that of the Windows MARGINS structure, left, right, top, bottom, because the
    // function reads it through a pointer. FrameExtents below is filled in another order: left,
    // top, right, bottom.
    int cxLeftWidth;
    int cxRightWidth;
    int cyTopHeight;
    int cyBottomHeight;
};
using DwmExtendFrameIntoClientAreaFn = HRESULT(WINAPI *)(HWND, const DwmMargins *);

} // namespace

std::uint32_t windowStyle(WindowHandle window)
{
    return static_cast<std::uint32_t>(GetWindowLongA(hwndOf(window), GWL_STYLE));
}

void setWindowStyle(WindowHandle window, std::uint32_t style)
{
    SetWindowLongA(hwndOf(window), GWL_STYLE, static_cast<LONG>(style));
}

bool extendFrameIntoClientArea(WindowHandle window, int margin)
{
    // Loaded at run time so that the library starts where the desktop window
    // manager is absent; the module stays loaded for the process.
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    if (!dwm)
        return false;
    const auto extend = reinterpret_cast<DwmExtendFrameIntoClientAreaFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(dwm, "DwmExtendFrameIntoClientArea")));
    if (!extend)
        return false;
    const DwmMargins margins{margin, margin, margin, margin};
    extend(hwndOf(window), &margins);
    // True says that the function was found and called; its HRESULT is not looked at.
    return true;
}

std::intptr_t defWindowProc(WindowHandle window, unsigned message, std::uintptr_t wParam,
                            std::intptr_t lParam)
{
    return DefWindowProcA(hwndOf(window), message, wParam, lParam);
}

bool isZoomed(WindowHandle window)
{
    return IsZoomed(hwndOf(window)) != 0;
}

FrameExtents adjustedFrame(std::uint32_t style)
{
    // Starting from an empty rectangle, the result is the frame itself, with left and top
    // negative. A border of 8 and a caption of 23 would give {-8, -31, 8, 8}.
    RECT rect{0, 0, 0, 0};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(style), FALSE, 0);
    return {rect.left, rect.top, rect.right, rect.bottom};
}

void setWindowPos(WindowHandle window, int x, int y, int width, int height, unsigned flags)
{
    // The null handle equals HWND_TOP, so a caller that wants the stacking order kept must pass
    // SWP_NOZORDER.
    SetWindowPos(hwndOf(window), nullptr, x, y, width, height, flags);
}

void sendSysCommand(WindowHandle window, std::uintptr_t command)
{
    // SendMessageW returns only once the window procedure has dealt with the command.
    SendMessageW(hwndOf(window), WM_SYSCOMMAND, command, 0);
}

} // namespace Win32Api
} // namespace Kavri
