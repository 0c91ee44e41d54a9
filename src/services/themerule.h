// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_THEMERULE_H
#define KAVRI_THEMERULE_H

#include <kavri/thememodule.h>

#include <QtGui/QPalette>

namespace Kavri {

// What the desktop says of its colour scheme, where Qt tells (6.5 and later).
enum class SchemeHint { Unknown, Light, Dark };

// The theme from the platform's hint and, without one, from the palette:
// dark when its window is darker than its text. The accent is the palette's
// accent where Qt has one (6.6), else its highlight.
Theme themeFrom(const QPalette &palette, SchemeHint hint);

} // namespace Kavri

#endif // KAVRI_THEMERULE_H
