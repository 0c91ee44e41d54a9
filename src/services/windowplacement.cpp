// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "services/windowplacement.h"

#include <algorithm>

namespace Kavri {

namespace {

// Works out where a window goes by arithmetic on rectangles alone. placeWindow picks a screen,
// cuts the size to its available area, then moves the rectangle inside or centres it.
qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    // Widened to 64 bits before multiplying, so that the area does not overflow an int.
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

QRect centred(QSize size, const QRect &area)
{
    QRect rect(QPoint(), size);
    rect.moveCenter(area.center());
    return rect;
}

QSize bounded(QSize size, const QRect &area)
{
    // The inner max keeps clamp's upper bound at 1 or more, even for an empty area.
    return QSize(std::clamp(size.width(), 1, std::max(1, area.width())),
                 std::clamp(size.height(), 1, std::max(1, area.height())));
}

// Moved, not shrunk: the size fits already.
QRect inside(QRect rect, const QRect &area)
{
    // In an area 1920 wide from 0, a window 800 wide at 1500 moves to 0 + 1920 - 800 = 1120. A
    // window wider than the area would reverse clamp's bounds.
    rect.moveLeft(std::clamp(rect.left(), area.left(), area.left() + area.width() - rect.width()));
    rect.moveTop(std::clamp(rect.top(), area.top(), area.top() + area.height() - rect.height()));
    return rect;
}

} // namespace

WindowPlacement placeWindow(const WindowPlacement &saved, const std::vector<ScreenArea> &screens, QSize fallback)
{
    if (screens.empty())
        return saved.normal.isValid() ? saved : WindowPlacement{QRect(QPoint(), fallback), false, QString()};
    const ScreenArea *chosen = nullptr;
    bool ownScreen = false;
    if (saved.normal.isValid()) {
        for (const ScreenArea &screen : screens) {
            if (!saved.screen.isEmpty() && screen.name == saved.screen) {
                chosen = &screen;
                ownScreen = true;
                break;
            }
        }
        if (!chosen) {
            qint64 best = 0;
            for (const ScreenArea &screen : screens) {
                const qint64 area = overlap(saved.normal, screen.available);
                // Starting from 0, this passes over screens without overlap; a tie goes to the
                // earlier one.
                if (area > best) {
                    best = area;
                    chosen = &screen;
                }
            }
        }
    }
    // Taken before the first screen stands in, so a window that matched no screen gets centred.
    const bool overIt = chosen && overlap(saved.normal, chosen->available) > 0;
    if (!chosen)
        chosen = &screens.front();
    const QRect &area = chosen->available;

    WindowPlacement placed;
    placed.screen = chosen->name;
    if (!saved.normal.isValid()) {
        placed.normal = centred(bounded(fallback, area), area);
        return placed;
    }
    placed.maximized = saved.maximized;
    const QSize size = bounded(saved.normal.size(), area);
    if (ownScreen || overIt)
        placed.normal = inside(QRect(saved.normal.topLeft(), size), area);
    else
        placed.normal = centred(size, area);
    return placed;
}

} // namespace Kavri
