// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FRAMELESS_KEYBOARDMOVERULES_H
#define KAVRI_FRAMELESS_KEYBOARDMOVERULES_H

#include <QtCore/QRect>
#include <QtCore/QSize>

namespace Kavri {

// Moving or sizing a window from its window menu with the keyboard, as the
// platforms' own menus do: each arrow key moves the window, or its right or
// bottom edge, by a step; Return keeps the result, Escape goes back to where
// it was.
enum class KeyboardMode { Move, Size };
enum class KeyboardKey { Left, Right, Up, Down, Accept, Cancel, Other };
constexpr int KeyboardStep = 10;
constexpr int FineKeyboardStep = 1; // with Ctrl

struct KeyboardOutcome
{
    QRect geometry;
    bool done = false;
};

// The geometry after one key, from the current one; started is where the
// operation began. A size stays within minimum and maximum (a maximum of
// QWIDGETSIZE_MAX, or no bound, means none).
KeyboardOutcome keyboardStep(KeyboardMode mode, KeyboardKey key, bool fine, const QRect &current,
                             const QRect &started, const QSize &minimum, const QSize &maximum);

} // namespace Kavri

#endif // KAVRI_FRAMELESS_KEYBOARDMOVERULES_H
