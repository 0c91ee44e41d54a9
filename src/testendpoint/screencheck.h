// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_SCREENCHECK_H
#define KAVRI_SCREENCHECK_H

#include <QtCore/QString>

class QImage;

namespace Kavri {

// The fewest colours a capture of a window showing a page holds: a page
// draws dozens (text, borders, antialiasing), a window that shows nothing of
// it one or two.
constexpr int PageColoursAtLeast = 16;

// Why a capture of a window from the window system does not show a page;
// empty when it does. A null image could not be captured.
QString screenImageProblem(const QImage &capture);

} // namespace Kavri

#endif // KAVRI_SCREENCHECK_H
