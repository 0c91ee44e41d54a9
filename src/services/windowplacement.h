// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_WINDOWPLACEMENT_H
#define KAVRI_WINDOWPLACEMENT_H

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <vector>

namespace Kavri {

// A screen as the placement sees it: its name and the part of it windows may use.
struct ScreenArea
{
    QString name;
    QRect available;
};

// Where a window was: its normal (not maximised) geometry, whether it was
// maximised, and the screen it was on. An invalid rectangle: nothing saved.
struct WindowPlacement
{
    QRect normal;
    bool maximized = false;
    QString screen;

    bool operator==(const WindowPlacement &other) const
    {
        return normal == other.normal && maximized == other.maximized && screen == other.screen;
    }
};

// Where to put a window that was at `saved`, on the screens there are now
// (the primary first), at `fallback` size when nothing was saved:
//  - on its screen when that is still there, else on the screen holding
//    most of it, else on the primary one;
//  - no larger than that screen's available area, and wholly inside it;
//  - on a screen other than its own and not over it, or with nothing
//    saved, centred;
//  - maximised as it was, on that screen.
WindowPlacement placeWindow(const WindowPlacement &saved, const std::vector<ScreenArea> &screens, QSize fallback);

} // namespace Kavri

#endif // KAVRI_WINDOWPLACEMENT_H
