// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "frameless/keyboardmoverules.h"

#include <QtCore/QtGlobal>

namespace Kavri {

KeyboardOutcome keyboardStep(KeyboardMode mode, KeyboardKey key, bool fine, const QRect &current,
                             const QRect &started, const QSize &minimum, const QSize &maximum)
{
    KeyboardOutcome outcome{current, false};
    const int step = fine ? FineKeyboardStep : KeyboardStep;
    int dx = 0;
    int dy = 0;
    switch (key) {
    case KeyboardKey::Left: dx = -step; break;
    case KeyboardKey::Right: dx = step; break;
    case KeyboardKey::Up: dy = -step; break;
    case KeyboardKey::Down: dy = step; break;
    case KeyboardKey::Accept:
        outcome.done = true;
        return outcome;
    case KeyboardKey::Cancel:
        outcome.geometry = started;
        outcome.done = true;
        return outcome;
    case KeyboardKey::Other:
        return outcome;
    }
    if (mode == KeyboardMode::Move) {
        outcome.geometry.translate(dx, dy);
        return outcome;
    }
    const int width = qBound(qMax(1, minimum.width()), current.width() + dx, qMax(1, maximum.width()));
    const int height = qBound(qMax(1, minimum.height()), current.height() + dy, qMax(1, maximum.height()));
    outcome.geometry.setSize(QSize(width, height));
    return outcome;
}

} // namespace Kavri
