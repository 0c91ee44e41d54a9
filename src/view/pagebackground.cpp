// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/pagebackground.h"

#include "view/screenrules.h"

#include <QtCore/QEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace Kavri {

// Keeps the page's background colour in step with the window around the view. An event filter on
// the view calls apply() again when one of the colour's inputs may have changed, and setCovered()
// does so for the fallback. The view is also the parent, so the plain pointer lasts as long as
// this object.
PageBackground::PageBackground(QWebEngineView *view)
    : QObject(view)
    , view(view)
{
    view->installEventFilter(this);
}

void PageBackground::apply()
{
    const QWidget *top = view->window();
    const QColor colour = pageBackground(QT_VERSION_MAJOR, top == view, top->testAttribute(Qt::WA_TranslucentBackground),
                                         view->palette().color(QPalette::Window), covered);
    // Setting it, even unchanged, makes the page paint again.
    if (view->page()->backgroundColor() != colour)
        view->page()->setBackgroundColor(colour);
}

bool PageBackground::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view) {
        switch (event->type()) {
        case QEvent::Show:
        // Sent after the move, so window() already gives the new top-level.
        case QEvent::ParentChange:
        case QEvent::PaletteChange:
            apply();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Kavri
