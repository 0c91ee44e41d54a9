// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "frameless/nativeeventrules.h"

#include <cmath>
#include <cstdlib>

namespace Kavri {

// Computes the answers to window messages from plain values, with no system calls and no stored
// state. routeMessage() picks the kind of answer. A hit test passes through cursorFromLParam(),
// nativeToLogical() and hitTestBand(); a maximised frame through maximisedMargins() and then
// logicalMargins(). maximizeButtonStep() leaves the pressed flag to its caller, who hands it back
// with the next message.
int roundHalfUp(double value)
{
    if (value >= 0.0)
        return int(value + 0.5);
    // The cast truncates toward zero, so a negative value is shifted to a positive one first: for
    // -2.5, k is -3, the shifted sum 1.0 gives 1, and the result is -2.
    const int k = int(value - 1);
    return int(value - k + 0.5) + k;
}

FramePoint cursorFromLParam(std::intptr_t lParam)
{
    const auto bits = static_cast<std::uintptr_t>(lParam);
    // The signed 16-bit cast keeps positions left of or above the primary screen negative: 0xFFF6
    // is -10, not 65526.
    return {static_cast<std::int16_t>(bits & 0xFFFFu),
            static_cast<std::int16_t>((bits >> 16) & 0xFFFFu)};
}

FramePoint nativeToLogical(int x, int y, bool haveScreen, FramePoint screenTopLeft, double ratio)
{
    if (!haveScreen)
        return {x, y};
    // Only the distance from the screen's corner is scaled: with the corner at 1920 and ratio 1.5,
    // x 2220 becomes 1920 + 200 = 2120.
    return {screenTopLeft.x + roundHalfUp(double(x - screenTopLeft.x) / ratio),
            screenTopLeft.y + roundHalfUp(double(y - screenTopLeft.y) / ratio)};
}

int hitTestCodeForEdges(FrameEdges edges)
{
    // frameEdgesAt() never sets two opposite edges, so these eight sets and the empty one cover
    // all it returns.
    switch (edges) {
    case TopFrameEdge | LeftFrameEdge:
        return WindowsCodes::HitTopLeft;
    case BottomFrameEdge | LeftFrameEdge:
        return WindowsCodes::HitBottomLeft;
    case TopFrameEdge | RightFrameEdge:
        return WindowsCodes::HitTopRight;
    case BottomFrameEdge | RightFrameEdge:
        return WindowsCodes::HitBottomRight;
    case LeftFrameEdge:
        return WindowsCodes::HitLeft;
    case RightFrameEdge:
        return WindowsCodes::HitRight;
    case TopFrameEdge:
        return WindowsCodes::HitTop;
    case BottomFrameEdge:
        return WindowsCodes::HitBottom;
    default:
        return 0;
    }
}

int hitTestBand(int lx, int ly, int width, int height)
{
    return hitTestCodeForEdges(frameEdgesAt(lx, ly, width, height));
}

// Growing an all-zero rectangle makes left and top negative, hence the absolute value: -8, -31, 8,
// 8 gives margins of 8 on all four sides.
FrameMargins maximisedMargins(bool zoomed, const FrameExtents &adjusted)
{
    if (!zoomed)
        return {0, 0, 0, 0};
    // The top takes the bottom extent: the caption is drawn by the page, so only
    // the frame that hangs off the screen has to be kept clear.
    return {std::abs(int(adjusted.left)), std::abs(int(adjusted.bottom)),
            int(adjusted.right), int(adjusted.bottom)};
}

FrameMargins logicalMargins(const FrameMargins &native, double ratio)
{
    // The slack keeps 6 / 1.5 at 4 however the division rounds.
    const auto up = [ratio](int value) { return int(std::ceil(value / ratio - 1e-9)); };
    // At ratio 1.5, 8 native pixels are 5.33 logical ones and become 6.
    return {up(native.left), up(native.top), up(native.right), up(native.bottom)};
}

int nativeExtent(int logical, double ratio)
{
    return roundHalfUp(logical * ratio);
}

std::uint32_t framedStyle(std::uint32_t style)
{
    return style | WindowsCodes::FramedStyleBits;
}

MessageRoute routeMessage(unsigned message, std::uintptr_t wParam)
{
    switch (message) {
    case WindowsCodes::MsgNcCalcSize:
        return wParam == 1 ? MessageRoute::WholeWindowIsClient : MessageRoute::NotHandled;
    case WindowsCodes::MsgNcHitTest:
        return MessageRoute::HitTest;
    case WindowsCodes::MsgGetMinMaxInfo:
        return MessageRoute::MinMaxInfo;
    case WindowsCodes::MsgPowerBroadcast:
        return wParam == WindowsCodes::PowerSuspend ? MessageRoute::Suspend : MessageRoute::NotHandled;
    case WindowsCodes::MsgNcLButtonDown:
    case WindowsCodes::MsgNcLButtonDblClk:
    case WindowsCodes::MsgNcLButtonUp:
    // A release over the client area is routed too, so that it can cancel a press begun on the
    // button.
    case WindowsCodes::MsgLButtonUp:
        return MessageRoute::MaximizeButton;
    default:
        return MessageRoute::NotHandled;
    }
}

MaximizeButtonStep maximizeButtonStep(unsigned message, std::uintptr_t hitCode, bool pressed,
                                      bool zoomed)
{
    using Action = MaximizeButtonAction;
    // WM_LBUTTONUP carries key flags, not a hit-test code.
    const bool onButton = message != WindowsCodes::MsgLButtonUp
        && hitCode == std::uintptr_t(WindowsCodes::HitMaxButton);
    switch (message) {
    case WindowsCodes::MsgNcLButtonDown:
    case WindowsCodes::MsgNcLButtonDblClk: // the second press of a double-click
        // A press elsewhere leaves the pending flag as it was; only a release clears it.
        return onButton ? MaximizeButtonStep{Action::Swallow, true}
                        : MaximizeButtonStep{Action::NotHandled, pressed};
    case WindowsCodes::MsgNcLButtonUp:
    case WindowsCodes::MsgLButtonUp:
        if (!onButton)
            return {Action::NotHandled, false}; // released elsewhere: the click is off
        // The press began somewhere else, so the release is consumed without changing the window.
        if (!pressed)
            return {Action::Swallow, false};
        return {zoomed ? Action::Restore : Action::Maximize, false};
    default:
        return {Action::NotHandled, pressed};
    }
}

} // namespace Kavri
