// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FRAMELESS_FRAMELESSRULES_H
#define KAVRI_FRAMELESS_FRAMELESSRULES_H

// Where the resize bands of a frameless window lie: the one rule that every
// backend shares, over plain values.

namespace Kavri {

// Width of the resize bands inside the window, in device-independent pixels.
constexpr int FrameBorderWidth = 4;

// Bits equal to Qt::TopEdge, Qt::LeftEdge, Qt::RightEdge and Qt::BottomEdge so
// that a FrameEdges value converts to Qt::Edges as it is.
enum FrameEdge : unsigned {
    TopFrameEdge = 0x1,
    LeftFrameEdge = 0x2,
    RightFrameEdge = 0x4,
    BottomFrameEdge = 0x8,
};
using FrameEdges = unsigned;

// The resize edges under a point local to a widget of the given size. Where the
// bands overlap in a narrow or short widget, left beats right and top beats bottom.
FrameEdges frameEdgesAt(int lx, int ly, int width, int height);

} // namespace Kavri

#endif // KAVRI_FRAMELESS_FRAMELESSRULES_H
