// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "frameless/systemdragrules.h"

#include <cstdlib>

namespace Kavri {

int netWmMoveResizeDirection(FrameEdges edges)
{
    // _NET_WM_MOVERESIZE's directions: clockwise from the top-left corner,
    // then the move.
    const bool top = edges & TopFrameEdge;
    const bool bottom = edges & BottomFrameEdge;
    const bool left = edges & LeftFrameEdge;
    const bool right = edges & RightFrameEdge;
    if (top)
        return left ? 0 : right ? 2 : 1;
    if (bottom)
        return right ? 4 : left ? 6 : 5;
    if (right)
        return 3;
    if (left)
        return 7;
    return 8;
}

bool maySecondClick(unsigned long firstTime, int firstX, int firstY, unsigned long time, int x, int y,
                    int interval, int distance)
{
    // A clock that went back (another device's, a wrapped one) is no pair.
    if (time < firstTime || time - firstTime >= static_cast<unsigned long>(interval))
        return false;
    return std::abs(x - firstX) <= distance && std::abs(y - firstY) <= distance;
}

bool dragStartsAtPress(bool compositor, bool titleBar, bool maySecondClick)
{
    return compositor && !(titleBar && maySecondClick);
}

} // namespace Kavri
