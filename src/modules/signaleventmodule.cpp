// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/signaleventmodule.h>

#include <QtCore/QPointer>

namespace Kavri {

SignalEventModule::SignalEventModule(std::string name)
    : EventModule(std::move(name))
{
}

SignalEventModule::~SignalEventModule() = default;

bool SignalEventModule::onMessage(const std::string &eventName, json &parameter)
{
    // A receiver may destroy this module, and its shares with it.
    const QPointer<SignalEventModule> self(this);
    const bool handled = Q_EMIT onmessage(eventName, parameter);
    if (handled || !self)
        return handled;
    return EventModule::onMessage(eventName, parameter);
}

} // namespace Kavri
