// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTS_SCREENCAPTURE_H
#define KAVRI_TESTS_SCREENCAPTURE_H

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QColor>
#include <QtGui/QImage>

namespace KavriTest {

// What the X server shows of a window, as the user sees it: asked of the
// server with ImageMagick's import, never grabbed from the widget, which
// draws itself again for a grab. Null when import is missing or failed.
inline bool canCaptureScreen()
{
    return !QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty();
}

inline QImage captureWindow(WId window)
{
    QProcess import;
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QString::number(window), QStringLiteral("png:-")});
    if (!import.waitForFinished(20000) || import.exitCode() != 0)
        return QImage();
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

// The share of pixels in area (of every fourth row and column) within a few
// steps of colour.
inline double shareOf(const QImage &image, const QRect &area, const QColor &colour)
{
    const QRect inside = area.intersected(image.rect());
    int hits = 0;
    int all = 0;
    for (int y = inside.top(); y <= inside.bottom(); y += 4) {
        for (int x = inside.left(); x <= inside.right(); x += 4) {
            const QColor pixel = image.pixelColor(x, y);
            ++all;
            if (qAbs(pixel.red() - colour.red()) <= 8 && qAbs(pixel.green() - colour.green()) <= 8
                && qAbs(pixel.blue() - colour.blue()) <= 8)
                ++hits;
        }
    }
    return all ? double(hits) / all : 0.0;
}

} // namespace KavriTest

#endif // KAVRI_TESTS_SCREENCAPTURE_H
