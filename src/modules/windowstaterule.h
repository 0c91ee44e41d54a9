// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_WINDOWSTATERULE_H
#define KAVRI_WINDOWSTATERULE_H

namespace Kavri {

// Whether the page is told its window is minimised. Qt on Wayland cannot
// know: xdg-shell tells no client it was minimised, and Qt drops the state it
// set as soon as it asked. There a window asked to minimise counts as
// minimised while it is not active (a compositor that hid it took its focus;
// one that refused left it showing, and active), until it is active again.
bool reportedMinimized(bool qtMinimized, bool wayland, bool minimizeAsked, bool active);

} // namespace Kavri

#endif // KAVRI_WINDOWSTATERULE_H
