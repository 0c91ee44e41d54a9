// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/windowtitle.h"

#include "view/accessibilityrules.h"

#include <QtCore/QEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace Kavri {

// Copies the page's title to the view's top-level window whenever the watched page, its title, the
// view's parent or the enabled flag changes. All of these end in apply(), which does nothing
// without a page and otherwise lets titleFollowsPage() decide.
WindowTitle::WindowTitle(QWebEngineView *view)
    : QObject(view)
    , view(view)
{
    view->installEventFilter(this);
}

void WindowTitle::watch(QWebEnginePage *watched)
{
    // Otherwise the previous page's title changes would still trigger apply().
    disconnect(connection);
    page = watched;
    if (watched)
        connection = connect(watched, &QWebEnginePage::titleChanged, this, &WindowTitle::apply);
    apply();
}

void WindowTitle::setEnabled(bool on)
{
    enabled = on;
    apply();
}

bool WindowTitle::eventFilter(QObject *watched, QEvent *event)
{
    // The view may get its window after the page got its title.
    if (watched == view && event->type() == QEvent::ParentChange)
        apply();
    return QObject::eventFilter(watched, event);
}

void WindowTitle::apply()
{
    if (!page)
        return;
    QWidget *top = view->window();
    const QString title = page->title();
    if (!titleFollowsPage(enabled, top->windowTitle(), lastSet, title, page->url().toString()))
        return;
    // Remembered so that the next call can tell a title set here from one the host set.
    lastSet = title;
    top->setWindowTitle(title);
}

} // namespace Kavri
