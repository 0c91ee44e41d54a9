// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/windowmodule.h>

#include "modules/windowstaterule.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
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
    // Wayland: a minimise was asked and the window has not been active since.
    bool minimizeAsked = false;
    // A request is changing the state: one push after it, of where it ended.
    bool changing = false;
};

namespace {

json stateOf(Qt::WindowStates states, bool minimized)
{
    return {{"fullScreen", states.testFlag(Qt::WindowFullScreen)},
            {"maximized", states.testFlag(Qt::WindowMaximized)},
            {"minimized", minimized}};
}

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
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
    if (!d->target)
        return stateOf(Qt::WindowNoState, false);
    const Qt::WindowStates states = d->target->windowState();
    return stateOf(states, reportedMinimized(states.testFlag(Qt::WindowMinimized), onWayland(), d->minimizeAsked,
                                             d->target->isActiveWindow()));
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
    // Qt on Wayland sets a state and drops it again within the call: the
    // page hears of where the call ended only.
    d->changing = true;
    switch (request) {
    case Request::Minimize:
        if (onWayland())
            d->minimizeAsked = true;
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
    if (!self) {
        parameter["error"] = "the window is gone";
        return true;
    }
    d->changing = false;
    // The push goes out before the reply, which agrees with it.
    d->stateMayHaveChanged();
    if (!self) {
        parameter["error"] = "the window is gone";
        return true;
    }
    parameter["response"] = state();
    return true;
}

bool WindowModule::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->target && event->type() == QEvent::ActivationChange && d->target->isActiveWindow())
        d->minimizeAsked = false;
    if (watched == d->target
        && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange)) {
        // Told last, and nothing of ours touched after: the receivers may delete us.
        if (!d->changing)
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
