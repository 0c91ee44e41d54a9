// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/signaleventmodule.h>

SignalEventModule::SignalEventModule(std::string name)
    : EventModule(std::move(name))
{
}

SignalEventModule::~SignalEventModule() = default;

bool SignalEventModule::onMessage(const std::string &eventName, json &parameter)
{
    if (Q_EMIT onmessage(eventName, parameter))
        return true;
    return EventModule::onMessage(eventName, parameter);
}
