// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Runs the frameless rules and the Win32 layer against real windows (under
// Windows or wine). Built without Qt: the window procedure below answers the
// messages the way QFramelessHelper::nativeEvent does, from the same rules.

#include "frameless/nativeeventrules.h"
#include "frameless/win32layer.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

using namespace Kavri;

namespace {

// Creates one borderless popup window, changes it through the Win32 layer or plain Win32 calls,
// and compares what the system reports with what the rules promise. Probes go in through
// SendMessageA, which runs framelessProc before it returns, so a check can read the answer
// straight away. The procedure leaves its traces in calcSizeMessages and lastMargins, and check()
// adds up the failures that decide the exit code. The checks share one window and build on the
// style, size and visibility it has by then, so their order in main matters.
int failures = 0;

void check(bool ok, const char *what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok)
        ++failures;
}

constexpr int CaptionHeight = 32;

// Set to zero before the call under test, since creating the window sends WM_NCCALCSIZE as well.
int calcSizeMessages = 0;
// Starts at -1 because four zeros are a real answer, the one for a window that is not zoomed.
FrameMargins lastMargins{-1, -1, -1, -1};

// The helper's receiver of the title-bar question, reduced to a fixed bar.
bool inTitleBar(POINT local)
{
    return local.y < CaptionHeight;
}

LRESULT CALLBACK framelessProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCALCSIZE)
        ++calcSizeMessages;
    switch (routeMessage(message, wParam)) {
    case MessageRoute::WholeWindowIsClient:
        return 0;
    case MessageRoute::HitTest: {
        const FramePoint native = cursorFromLParam(lParam);
        const FramePoint global = nativeToLogical(native.x, native.y, false, {0, 0}, 1.0);
        POINT local{global.x, global.y};
        ScreenToClient(hwnd, &local);
        RECT client;
        GetClientRect(hwnd, &client);
        // Zero means no band. Bands go first, so (400, 2) resizes from the top although it also
        // lies within the 32 caption rows.
        if (const int band = hitTestBand(local.x, local.y, client.right, client.bottom))
            return band;
        return inTitleBar(local) ? WindowsCodes::HitCaption : WindowsCodes::HitClient;
    }
    case MessageRoute::MinMaxInfo:
        // Measures the frame of the overlapped style, not of the window's current style, and keeps
        // the result for checkMaximise.
        lastMargins = maximisedMargins(Win32Api::isZoomed(hwnd),
                                       Win32Api::adjustedFrame(WindowsCodes::OverlappedWindowStyle));
        return Win32Api::defWindowProc(hwnd, message, wParam, lParam);
    case MessageRoute::Suspend:
    case MessageRoute::MaximizeButton:
    case MessageRoute::NotHandled:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void pumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Returns null if either the registration or the creation fails. It can succeed once per process,
// as a second registration of the same class name is refused.
HWND createHost()
{
    WNDCLASSEXA cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = framelessProc;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.lpszClassName = "KavriFramelessTest";
    if (!RegisterClassExA(&cls))
        return nullptr;
    // The styles Qt gives a frameless top-level window.
    return CreateWindowExA(0, cls.lpszClassName, "frameless",
                           WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 100, 100, 800, 600,
                           nullptr, nullptr, cls.hInstance, nullptr);
}

void checkStyle(HWND hwnd)
{
    const std::uint32_t before = Win32Api::windowStyle(hwnd);
    check(before == std::uint32_t(GetWindowLongA(hwnd, GWL_STYLE)), "style read through the layer");
    Win32Api::setWindowStyle(hwnd, framedStyle(before));
    const std::uint32_t after = std::uint32_t(GetWindowLongA(hwnd, GWL_STYLE));
    std::printf("     style %08lx -> %08lx\n", static_cast<unsigned long>(before),
                static_cast<unsigned long>(after));
    // 0x00C00000 + 0x00080000 + 0x00040000 + 0x00020000 + 0x00010000 gives 0x00CF0000, in the
    // order of the message, so all five must be set.
    check((after & 0x00CF0000u) == 0x00CF0000u, "caption, system menu, thick frame, minimise and maximise boxes added");
    check((after & ~0x00CF0000u) == (before & ~0x00CF0000u), "other style bits kept");
}

void checkScreenChangeRefresh(HWND hwnd)
{
    RECT before;
    GetWindowRect(hwnd, &before);
    calcSizeMessages = 0;
    // Position (0, 0) must be ignored because of the flags, or the window would leave (100, 100).
    // The size is the one it already has, so the WM_NCCALCSIZE counted below does not come from a
    // resize.
    Win32Api::setWindowPos(hwnd, 0, 0, 800, 600, WindowsCodes::ScreenChangePositionFlags);
    RECT after;
    GetWindowRect(hwnd, &after);
    check(calcSizeMessages > 0, "frame refresh sends WM_NCCALCSIZE");
    check(after.left == before.left && after.top == before.top, "frame refresh keeps the position");
    check(after.right - after.left == 800 && after.bottom - after.top == 600,
          "frame refresh sets the size");
    RECT client;
    GetClientRect(hwnd, &client);
    check(client.right == 800 && client.bottom == 600, "whole window is client area");
}

void checkHitTests(HWND hwnd)
{
    struct Row {
        int x;
        int y;
        int code;
    };
    // The left and top bands cover 0 to 3, the right one starts at 797 and the bottom one at 597.
    // A point just outside, such as y = 605, still belongs to its band. The numbers hold for an
    // 800 by 600 window.
    const Row rows[] = {
        {3, 3, WindowsCodes::HitTopLeft},       {0, 597, WindowsCodes::HitBottomLeft}, {797, 0, WindowsCodes::HitTopRight},
        {797, 597, WindowsCodes::HitBottomRight}, {-2, 300, WindowsCodes::HitLeft},    {797, 300, WindowsCodes::HitRight},
        {400, 2, WindowsCodes::HitTop},         {400, 597, WindowsCodes::HitBottom},   {400, 605, WindowsCodes::HitBottom},
        {796, 300, WindowsCodes::HitClient},    {400, 596, WindowsCodes::HitClient},   {4, 4, WindowsCodes::HitCaption},
        {400, 31, WindowsCodes::HitCaption},    {400, 32, WindowsCodes::HitClient},
    };
    RECT window;
    GetWindowRect(hwnd, &window);
    std::printf("     window at (%ld, %ld)\n", window.left, window.top);
    bool allMatch = true;
    for (const Row &row : rows) {
        // MAKELPARAM keeps the low 16 bits of each coordinate. With the window at x = -300, row x
        // = 3 is sent as -297, or 0xFED7, and matches only if the decoder extends the sign.
        const LRESULT code = SendMessageA(hwnd, WM_NCHITTEST, 0,
                                          MAKELPARAM(window.left + row.x, window.top + row.y));
        if (code != row.code) {
            std::printf("     hit test (%d, %d): %ld, expected %d\n", row.x, row.y,
                        static_cast<long>(code), row.code);
            allMatch = false;
        }
    }
    check(allMatch, "WM_NCHITTEST answered with the band and caption codes");
}

void checkMaximise(HWND hwnd)
{
    check(!Win32Api::isZoomed(hwnd), "not zoomed before maximising");
    ShowWindow(hwnd, SW_MAXIMIZE);
    pumpMessages();
    check(Win32Api::isZoomed(hwnd), "zoomed after ShowWindow(SW_MAXIMIZE)");

    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    std::printf("     AdjustWindowRectEx(WS_OVERLAPPEDWINDOW): %ld %ld %ld %ld\n", frame.left,
                frame.top, frame.right, frame.bottom);
    const FrameExtents layerFrame = Win32Api::adjustedFrame(WindowsCodes::OverlappedWindowStyle);
    check(layerFrame.left == frame.left && layerFrame.top == frame.top
              && layerFrame.right == frame.right && layerFrame.bottom == frame.bottom,
          "layer measures the frame with AdjustWindowRectEx");
    check(frame.right > 0 && frame.bottom > 0 && -frame.top > frame.bottom,
          "frame has borders and a caption");

    MINMAXINFO info{};
    const LRESULT answer = SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    check(answer == 0, "WM_GETMINMAXINFO answered by DefWindowProcA");
    std::printf("     maximised margins: %d %d %d %d\n", lastMargins.left, lastMargins.top,
                lastMargins.right, lastMargins.bottom);
    // The top margin takes the bottom border, since frame.top also contains the caption. A frame
    // of (-8, -31, 8, 8) gives 8 on all sides.
    check(lastMargins.left == -frame.left && lastMargins.top == frame.bottom
              && lastMargins.right == frame.right && lastMargins.bottom == frame.bottom,
          "maximised margins from the real frame");

    ShowWindow(hwnd, SW_RESTORE);
    pumpMessages();
    check(!Win32Api::isZoomed(hwnd), "not zoomed after ShowWindow(SW_RESTORE)");
    // Asks again because lastMargins holds the answer to the latest message, which may have come
    // while the window was still zoomed.
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    check(lastMargins.left == 0 && lastMargins.top == 0 && lastMargins.right == 0
              && lastMargins.bottom == 0,
          "restored window has no margins");
}

// Does its own lookup and expects the layer to agree, so the check passes with or without the
// function on the system.
void checkFrameExtension(HWND hwnd)
{
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    const bool available = dwm && GetProcAddress(dwm, "DwmExtendFrameIntoClientArea");
    const bool found = Win32Api::extendFrameIntoClientArea(hwnd, WindowsCodes::DwmFrameMargin);
    std::printf("     DwmExtendFrameIntoClientArea %s\n", found ? "found and called" : "not available");
    check(found == available, "frame extension looked up in dwmapi.dll");
}

} // namespace

int main()
{
    HWND hwnd = createHost();
    check(hwnd != nullptr, "host window created");
    if (!hwnd)
        return EXIT_FAILURE;

    checkStyle(hwnd);
    checkScreenChangeRefresh(hwnd);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    pumpMessages();
    checkHitTests(hwnd);
    checkMaximise(hwnd);
    // Repeats the table to show that restoring brought back the 800 by 600 size the rows assume.
    checkHitTests(hwnd);
    // Cursor positions left of and above the primary screen are negative.
    MoveWindow(hwnd, -300, -250, 800, 600, TRUE);
    pumpMessages();
    checkHitTests(hwnd);
    checkFrameExtension(hwnd);

    DestroyWindow(hwnd);
    std::printf("%d failure(s)\n", failures);
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
