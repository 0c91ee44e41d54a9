// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/windowstate.h>

#include "services/windowplacement.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

namespace Kavri {

// Keeps a window's geometry in QSettings from one run to the next. An event filter notes the
// normal rectangle as the window moves or resizes and saves when it is closed or hidden; quitting
// saves as well. restore reads the values back, has placeWindow fit them to the present screens
// and applies the result. Both do nothing once the window is gone.
class WindowStatePrivate
{
public:
    QPointer<QWidget> window;
    QString group;
    // The last geometry the window had while neither maximised, minimised
    // nor full screen: what it returns to, and what is saved.
    QRect normal;

    void follow()
    {
        QWidget *const w = window.data();
        if (w && !(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
            normal = w->geometry();
    }
};

namespace {

std::vector<ScreenArea> currentScreens()
{
    std::vector<ScreenArea> screens;
    // The primary screen goes first because placeWindow falls back to the first entry; the loop
    // skips it so that it is not listed twice.
    QScreen *const primary = QGuiApplication::primaryScreen();
    if (primary)
        screens.push_back({primary->name(), primary->availableGeometry()});
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary)
            screens.push_back({screen->name(), screen->availableGeometry()});
    }
    return screens;
}

} // namespace

WindowState::WindowState(QWidget *window, const QString &key)
    : d(std::make_unique<WindowStatePrivate>())
{
    // A child widget stands for its top-level window, which then owns this object.
    d->window = window ? window->window() : nullptr;
    setParent(d->window.data());
    d->group = QStringLiteral("kavri/windows/") + key;
    if (d->window) {
        d->window->installEventFilter(this);
        d->follow();
    }
    // Catches a window that is still open when the application quits.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowState::save);
}

WindowState::~WindowState() = default;

bool WindowState::restore()
{
    QWidget *const window = d->window.data();
    if (!window)
        return false;
    QSettings settings;
    settings.beginGroup(d->group);
    WindowPlacement saved;
    if (settings.contains(QStringLiteral("geometry"))) {
        saved.normal = settings.value(QStringLiteral("geometry")).toRect();
        saved.maximized = settings.value(QStringLiteral("maximized")).toBool();
        saved.screen = settings.value(QStringLiteral("screen")).toString();
    }
    // With nothing saved, the window keeps its present size, bounded and centred.
    const WindowPlacement placed = placeWindow(saved, currentScreens(), window->size());
    window->setGeometry(placed.normal);
    // Set by hand, as follow() ignores a window that is maximised, which this one may be from the
    // next step on.
    d->normal = placed.normal;
    if (placed.maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    // False means nothing valid was saved, though the window has been placed all the same.
    return saved.normal.isValid();
}

void WindowState::save()
{
    QWidget *const window = d->window.data();
    if (!window)
        return;
    // For a maximised, minimised or full-screen window this changes nothing, and the last normal
    // rectangle is saved.
    d->follow();
    if (!d->normal.isValid())
        return;
    QSettings settings;
    settings.beginGroup(d->group);
    settings.setValue(QStringLiteral("geometry"), d->normal);
    settings.setValue(QStringLiteral("maximized"), window->isMaximized());
    // The native window exists only once the widget has been created; until then the widget is
    // asked.
    const QScreen *const screen = window->windowHandle() ? window->windowHandle()->screen() : window->screen();
    settings.setValue(QStringLiteral("screen"), screen ? screen->name() : QString());
}

bool WindowState::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->window.data()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            d->follow();
            break;
        case QEvent::Close:
        case QEvent::Hide:
            save();
            break;
        default:
            break;
        }
    }
    // The filter only watches: events go on to the window as usual.
    return QObject::eventFilter(watched, event);
}

} // namespace Kavri
