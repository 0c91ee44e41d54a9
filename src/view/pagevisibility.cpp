// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/pagevisibility.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace Kavri {

// Filters the events of the view and of its top-level window: a new parent makes watchWindow()
// follow the window the view now sits in, and a window state change queues check(), which sets the
// page visible if it was left hidden.
PageVisibility::PageVisibility(QWebEngineView *view)
    : QObject(view)
    , view(view)
{
    view->installEventFilter(this);
    watchWindow();
}

void PageVisibility::watchWindow()
{
    QWidget *top = view->window();
    if (top == window)
        return;
    if (window)
        window->removeEventFilter(this);
    window = top;
    if (top != view)
        top->installEventFilter(this);
}

bool PageVisibility::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view && event->type() == QEvent::ParentChange)
        watchWindow();
    else if (watched == window && event->type() == QEvent::WindowStateChange)
        // After Qt has hidden or shown the window's widgets for the change.
        QTimer::singleShot(0, this, &PageVisibility::check);
    return QObject::eventFilter(watched, event);
}

void PageVisibility::check()
{
    QWebEnginePage *page = view->page();
    // A page is left alone while its window is minimised or the view is hidden, since being hidden
    // is right then.
    if (!page || page->isVisible() || !window || window->isMinimized() || !view->isVisible())
        return;
    page->setVisible(true);
}

} // namespace Kavri
