// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/usergesture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

namespace Kavri {

namespace {

constexpr qint64 ActivationMs = 5000;

} // namespace

UserGesture::UserGesture(QWidget *view)
    : QObject(view)
    , view(view)
{
    // The render widget comes and goes with the renderer; the application's
    // filter sees input to whatever widget is inside the view.
    QCoreApplication::instance()->installEventFilter(this);
}

UserGesture::~UserGesture()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool UserGesture::isActive() const
{
    return sinceInput.isValid() && sinceInput.elapsed() <= ActivationMs;
}

bool UserGesture::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::TouchEnd:
        break;
    default:
        return false;
    }
    if (!view)
        return false;
    // By pointer only, never through watched: Qt delivers input also to a
    // render object that is being destroyed, no longer a whole QObject.
    // The view's own list of what is inside it is sound.
    if (watched == view.data() || view->findChildren<QObject *>().contains(watched))
        sinceInput.start();
    return false;
}

} // namespace Kavri
