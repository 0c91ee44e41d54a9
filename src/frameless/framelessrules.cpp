// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "frameless/framelessrules.h"

namespace Kavri {

// Tests each axis on its own, so a corner sets two bits: at width 100, x 3 is left, 96 is neither
// and 97 is right.
FrameEdges frameEdgesAt(int lx, int ly, int width, int height)
{
    FrameEdges edges = 0;
    if (lx < FrameBorderWidth)
        edges |= LeftFrameEdge;
    else if (lx > width - FrameBorderWidth)
        edges |= RightFrameEdge;
    if (ly < FrameBorderWidth)
        edges |= TopFrameEdge;
    else if (ly > height - FrameBorderWidth)
        edges |= BottomFrameEdge;
    return edges;
}

} // namespace Kavri
