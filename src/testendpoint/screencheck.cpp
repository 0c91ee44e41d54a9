// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "testendpoint/screencheck.h"

#include <QtCore/QSet>
#include <QtGui/QImage>

namespace Kavri {

QString screenImageProblem(const QImage &capture)
{
    if (capture.isNull())
        return QStringLiteral("the window could not be captured from the screen");
    QSet<QRgb> colours;
    // Every third pixel both ways finds the colours of any page without
    // counting millions.
    for (int y = 0; y < capture.height(); y += 3) {
        for (int x = 0; x < capture.width(); x += 3)
            colours.insert(capture.pixel(x, y));
    }
    if (colours.size() < PageColoursAtLeast)
        return QStringLiteral("the screen shows nothing of the page (%1 colours in the window)").arg(colours.size());
    return QString();
}

} // namespace Kavri
