// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FRAMELESS_NATIVEEVENTRULES_H
#define KAVRI_FRAMELESS_NATIVEEVENTRULES_H

// How the Windows backend answers window messages, as functions of plain
// values. Nothing here needs Windows, so the rules are tested everywhere and
// serve native Win32 window procedures as they are.

#include "frameless/framelessrules.h"

#include <cstdint>

namespace Kavri {

// Windows message codes and values, by number so that no system header is
// needed; named apart from the windows.h macros, which would replace them.
namespace WindowsCodes {
constexpr unsigned MsgGetMinMaxInfo = 0x0024;
constexpr unsigned MsgNcCalcSize = 0x0083;
constexpr unsigned MsgNcHitTest = 0x0084;
constexpr unsigned MsgPowerBroadcast = 0x0218;
constexpr unsigned MsgLButtonUp = 0x0202;
constexpr unsigned MsgNcLButtonDown = 0x00A1;
constexpr unsigned MsgNcLButtonUp = 0x00A2;
constexpr unsigned MsgNcLButtonDblClk = 0x00A3;
constexpr unsigned MsgSysCommand = 0x0112;
constexpr std::uintptr_t SysCommandMaximize = 0xF030; // SC_MAXIMIZE
constexpr std::uintptr_t SysCommandRestore = 0xF120;  // SC_RESTORE
constexpr std::uintptr_t PowerSuspend = 4; // PBT_APMSUSPEND

constexpr int HitClient = 1;
constexpr int HitCaption = 2;
constexpr int HitMaxButton = 9;
constexpr int HitLeft = 10;
constexpr int HitRight = 11;
constexpr int HitTop = 12;
constexpr int HitTopLeft = 13;
constexpr int HitTopRight = 14;
constexpr int HitBottom = 15;
constexpr int HitBottomLeft = 16;
constexpr int HitBottomRight = 17;

// WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX: what
// the window manager needs to offer native resizing, snapping, minimising and
// maximising, and the window menu on Alt+Space.
constexpr std::uint32_t FramedStyleBits = 0x00CF0000u;
constexpr std::uint32_t OverlappedWindowStyle = 0x00CF0000u;
// SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED
constexpr unsigned ScreenChangePositionFlags = 0x0026u;
constexpr int DwmFrameMargin = 1;
} // namespace WindowsCodes

struct FramePoint {
    int x;
    int y;
};

// A RECT as AdjustWindowRectEx leaves it.
struct FrameExtents {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

struct FrameMargins {
    int left;
    int top;
    int right;
    int bottom;
};

// Qt 5's qRound: nearest integer, halves toward positive infinity.
int roundHalfUp(double value);

// The cursor position carried by WM_NCHITTEST's lParam: two signed 16-bit values.
FramePoint cursorFromLParam(std::intptr_t lParam);

// Physical screen position to Qt's global device-independent position, relative
// to the top-left corner of the window's screen. Without a screen the position
// is taken as it is.
FramePoint nativeToLogical(int x, int y, bool haveScreen, FramePoint screenTopLeft, double ratio);

// The hit-test code of a set of resize edges, 0 for none.
int hitTestCodeForEdges(FrameEdges edges);

// The hit-test code of a point's border band, or 0 when the point lies in none
// and the title bar decides between HTCAPTION and HTCLIENT.
int hitTestBand(int lx, int ly, int width, int height);

// Contents margins that keep a maximised frameless window's content on screen,
// from the rectangle AdjustWindowRectEx made of an all-zero one.
FrameMargins maximisedMargins(bool zoomed, const FrameExtents &adjusted);

// Windows measures the frame in native pixels, Qt's contents margins are
// logical ones. Rounded up: the content must not hang off the screen, and a
// gap stays under one logical pixel.
FrameMargins logicalMargins(const FrameMargins &native, double ratio);

// A logical width or height in native pixels, as SetWindowPos takes it.
int nativeExtent(int logical, double ratio);

std::uint32_t framedStyle(std::uint32_t style);

// What nativeEvent does with a message; the first applicable row decides.
enum class MessageRoute {
    NotHandled,
    WholeWindowIsClient, // WM_NCCALCSIZE with wParam 1: answer 0
    HitTest,
    MinMaxInfo,
    Suspend,             // minimise, yet report as not handled
    MaximizeButton,      // a left button message: see maximizeButtonStep()
};
MessageRoute routeMessage(unsigned message, std::uintptr_t wParam);

// The page's maximise button, answered HTMAXBUTTON so that Windows 11 offers
// its snap layouts there. The frame has no caption buttons of its own, so the
// non-client press and release on it are turned into a click: a release
// maximises or restores only when the press was on the button too.
enum class MaximizeButtonAction {
    NotHandled, // not the button's: the message goes on as before
    Swallow,    // handled, answer 0: no caption-button tracking by Windows
    Maximize,   // handled, answer 0, then SC_MAXIMIZE
    Restore,    // handled, answer 0, then SC_RESTORE
};
struct MaximizeButtonStep {
    MaximizeButtonAction action;
    bool pressed; // whether a press on the button is pending afterwards
};
MaximizeButtonStep maximizeButtonStep(unsigned message, std::uintptr_t hitCode, bool pressed,
                                      bool zoomed);

} // namespace Kavri

#endif // KAVRI_FRAMELESS_NATIVEEVENTRULES_H
