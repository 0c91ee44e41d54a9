// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/windowmodule.h>

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <utility>

namespace Kavri {

class WindowModulePrivate
{
public:
    WindowModulePrivate(WindowModule *module, QWidget *window) : q(module), target(window) {}
    void stateMayHaveChanged();

    WindowModule *const q;
    QPointer<QWidget> target;
    json lastState;
};

namespace {

json stateOf(Qt::WindowStates states)
{
    return {{"fullScreen", states.testFlag(Qt::WindowFullScreen)},
            {"maximized", states.testFlag(Qt::WindowMaximized)},
            {"minimized", states.testFlag(Qt::WindowMinimized)}};
}

enum class Request { None, State, Minimize, Maximize, Restore, ToggleMaximize, Close };

Request requestFor(const std::string &eventName)
{
    static const std::pair<const char *, Request> requests[] = {
        {"state", Request::State},       {"minimize", Request::Minimize},
        {"maximize", Request::Maximize}, {"restore", Request::Restore},
        {"toggle-maximize", Request::ToggleMaximize}, {"close", Request::Close},
    };
    for (const auto &entry : requests) {
        if (eventName == entry.first)
            return entry.second;
    }
    return Request::None;
}

} // namespace

WindowModule::WindowModule(QWidget *window, std::string name)
    : EventModule(std::move(name))
    , d(std::make_unique<WindowModulePrivate>(this, window ? window->window() : nullptr))
{
    d->lastState = state();
    // The widget sends WindowStateChange for its own calls and for the
    // window manager's changes alike.
    if (d->target)
        d->target->installEventFilter(this);
}

// Nothing to undo on the window: Qt drops a destroyed event filter itself,
// and the window may be half destroyed when its view deletes this module.
WindowModule::~WindowModule() = default;

QWidget *WindowModule::window() const
{
    return d->target.data();
}

json WindowModule::state() const
{
    return stateOf(d->target ? d->target->windowState() : Qt::WindowNoState);
}

bool WindowModule::onMessage(const std::string &eventName, json &parameter)
{
    const Request request = requestFor(eventName);
    if (request == Request::None)
        return EventModule::onMessage(eventName, parameter);
    QWidget *const window = d->target.data();
    if (!window) {
        parameter["error"] = "the window is gone";
        return true;
    }
    // A stateChanged() receiver may delete this module, or the window,
    // while the window changes state below.
    const QPointer<WindowModule> self(this);
    switch (request) {
    case Request::Minimize:
        window->showMinimized();
        break;
    case Request::Maximize:
        window->showMaximized();
        break;
    case Request::Restore:
        window->showNormal();
        break;
    case Request::ToggleMaximize:
        if (window->isMaximized())
            window->showNormal();
        else
            window->showMaximized();
        break;
    case Request::Close:
        // Later: closing may delete the view that is still answering.
        QTimer::singleShot(0, window, &QWidget::close);
        break;
    case Request::State:
    case Request::None:
        break;
    }
    // The calls above send WindowStateChange synchronously, so the push has
    // gone out already and the reply agrees with it.
    if (!self) {
        parameter["error"] = "the window is gone";
        return true;
    }
    parameter["response"] = state();
    return true;
}

bool WindowModule::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->target && event->type() == QEvent::WindowStateChange) {
        // Told last, and nothing of ours touched after: the receivers may delete us.
        d->stateMayHaveChanged();
        return false;
    }
    return EventModule::eventFilter(watched, event);
}

void WindowModulePrivate::stateMayHaveChanged()
{
    json now = q->state();
    // Qt sends the event again when the window manager confirms a change.
    if (now == lastState)
        return;
    lastState = now;
    const QPointer<WindowModule> self(q);
    q->send("state", now);
    // A receiver of the push may have deleted us; the signal goes last.
    if (self)
        Q_EMIT self->stateChanged(now);
}

} // namespace Kavri
