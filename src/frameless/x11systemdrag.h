// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FRAMELESS_X11SYSTEMDRAG_H
#define KAVRI_FRAMELESS_X11SYSTEMDRAG_H

#include "frameless/framelessrules.h"

#include <QtCore/QPoint>

class QWindow;

namespace Kavri {

// Hands a drag with the left button held to the X11 window manager
// (_NET_WM_MOVERESIZE) as starting where the pointer was `travelled`
// native pixels ago: the window manager then moves or resizes the window
// by the pointer's whole way from the press, not from where it is now (which
// is all QWindow::startSystemMove can say). False where the window manager
// does not take such requests; nothing was sent then.
bool startX11SystemDrag(QWindow *window, FrameEdges edges, QPoint travelled);

} // namespace Kavri

#endif // KAVRI_FRAMELESS_X11SYSTEMDRAG_H
