// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/thememodule.h>

#include "services/themerule.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>

namespace Kavri {

namespace {

// Tells the page the application's theme, on request through "get" and unasked through "changed".
// Both use current(), which combines the palette with the platform's scheme hint. eventFilter()
// compares each new reading with the last one pushed and pushes only a difference.
SchemeHint platformHint()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return SchemeHint::Dark;
    case Qt::ColorScheme::Light:
        return SchemeHint::Light;
    default:
        break;
    }
#endif
    return SchemeHint::Unknown;
}

bool same(const Theme &a, const Theme &b)
{
    return a.scheme == b.scheme && a.accent == b.accent;
}

} // namespace

struct ThemeModule::Private
{
    Theme pushed;
};

ThemeModule::ThemeModule()
    : CommandModule("theme")
    , d(std::make_unique<Private>())
{
    // The starting point for the comparison: the first event pushes nothing unless the theme has
    // changed since construction.
    d->pushed = current();
    command("get", [] { return current(); });
    declarePush<Theme>("changed");
    // The application's palette changes are sent to the application object.
    qApp->installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, [this] {
        // Sent through the filter by hand, so that a switch reported both as an event and by this
        // signal is pushed once.
        QEvent changed(QEvent::ThemeChange);
        eventFilter(qApp, &changed);
    });
#endif
}

ThemeModule::~ThemeModule() = default;

Theme ThemeModule::current()
{
    return themeFrom(QGuiApplication::palette(), platformHint());
}

bool ThemeModule::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)) {
        const Theme now = current();
        if (!same(now, d->pushed)) {
            d->pushed = now;
            push("changed", now);
        }
    }
    // The event is only observed; the base class decides whether it goes on.
    return CommandModule::eventFilter(watched, event);
}

} // namespace Kavri
