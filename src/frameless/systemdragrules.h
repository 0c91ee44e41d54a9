// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FRAMELESS_SYSTEMDRAGRULES_H
#define KAVRI_FRAMELESS_SYSTEMDRAGRULES_H

#include "frameless/framelessrules.h"

// When and how a drag on the title bar or a resize band is handed to the
// window system, over plain values: the window-manager backend asks, the
// platform calls do what the answers say.

namespace Kavri {

// The direction field of an X11 _NET_WM_MOVERESIZE request for a drag of
// these edges (none: a move).
int netWmMoveResizeDirection(FrameEdges edges);

// A title-bar press that may be the second of a double-click: the same
// button pressed again within the double-click interval, no further away
// than the double-click distance (in either direction) from the first.
bool maySecondClick(unsigned long firstTime, int firstX, int firstY, unsigned long time, int x, int y,
                    int interval, int distance);

// Whether the compositor gets a drag with its press instead of its first
// motion. A compositor (Wayland) moves the window from where the pointer is
// when it is asked and takes no position; asked at the first motion it
// would lose the way to there. The request names its press, which the
// protocol lets the compositor ignore once the press is over, so a tap
// leaves nothing dragging (sway, in the tests). A title-bar press that may
// complete a double-click waits for it instead. On X11 the request names the
// press's position, and waits for the first motion: a window manager would
// take the release of a plain click, and keep dragging after a tap quicker
// than the request.
bool dragStartsAtPress(bool compositor, bool titleBar, bool maySecondClick);

} // namespace Kavri

#endif // KAVRI_FRAMELESS_SYSTEMDRAGRULES_H
