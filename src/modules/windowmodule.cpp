// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/windowmodule.h>

#include "modules/windowstaterule.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

#include <utility>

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
    , target(window ? window->window() : nullptr)
    , lastState(state())
{
    // The widget sends WindowStateChange for its own calls and for the
    // window manager's changes alike.
    if (target)
        target->installEventFilter(this);
}

// Nothing to undo on the window: Qt drops a destroyed event filter itself,
// and the window may be half destroyed when its view deletes this module.
WindowModule::~WindowModule() = default;

QWidget *WindowModule::window() const
{
    return target.data();
}

json WindowModule::state() const
{
    if (!target)
        return stateOf(Qt::WindowNoState, false);
    const Qt::WindowStates states = target->windowState();
    return stateOf(states, Kavri::reportedMinimized(states.testFlag(Qt::WindowMinimized), onWayland(), minimizeAsked,
                                                    target->isActiveWindow()));
}

bool WindowModule::onMessage(const std::string &eventName, json &parameter)
{
    const Request request = requestFor(eventName);
    if (request == Request::None)
        return EventModule::onMessage(eventName, parameter);
    QWidget *const window = target.data();
    if (!window) {
        parameter["error"] = "the window is gone";
        return true;
    }
    // A stateChanged() receiver may delete this module, or the window,
    // while the window changes state below.
    const QPointer<WindowModule> self(this);
    // Qt on Wayland sets a state and drops it again within the call: the
    // page hears of where the call ended only.
    changing = true;
    switch (request) {
    case Request::Minimize:
        if (onWayland())
            minimizeAsked = true;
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
    changing = false;
    // The push goes out before the reply, which agrees with it.
    stateMayHaveChanged();
    if (!self) {
        parameter["error"] = "the window is gone";
        return true;
    }
    parameter["response"] = state();
    return true;
}

bool WindowModule::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == target && event->type() == QEvent::ActivationChange && target->isActiveWindow())
        minimizeAsked = false;
    if (watched == target
        && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange)) {
        // Told last, and nothing of ours touched after: the receivers may delete us.
        if (!changing)
            stateMayHaveChanged();
        return false;
    }
    return EventModule::eventFilter(watched, event);
}

void WindowModule::stateMayHaveChanged()
{
    json now = state();
    // Qt sends the event again when the window manager confirms a change.
    if (now == lastState)
        return;
    lastState = now;
    const QPointer<WindowModule> self(this);
    send("state", now);
    // A receiver of the push may have deleted us; the signal goes last.
    if (self)
        Q_EMIT stateChanged(now);
}
