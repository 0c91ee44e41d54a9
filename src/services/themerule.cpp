// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "services/themerule.h"

#include <QtGui/QColor>

namespace Kavri {

Theme themeFrom(const QPalette &palette, SchemeHint hint)
{
    Theme theme;
    if (hint == SchemeHint::Unknown) {
        // Lightness as people see it, so that a saturated blue counts as dark.
        const auto luma = [](const QColor &c) { return 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF(); };
        const bool dark = luma(palette.color(QPalette::Active, QPalette::Window))
                          < luma(palette.color(QPalette::Active, QPalette::WindowText));
        theme.scheme = dark ? ColorScheme::Dark : ColorScheme::Light;
    } else {
        theme.scheme = hint == SchemeHint::Dark ? ColorScheme::Dark : ColorScheme::Light;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    const QColor accent = palette.color(QPalette::Active, QPalette::Accent);
#else
    const QColor accent = palette.color(QPalette::Active, QPalette::Highlight);
#endif
    theme.accent = accent.name(QColor::HexRgb).toStdString();
    return theme;
}

} // namespace Kavri
