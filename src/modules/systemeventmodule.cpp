// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "modules/systemeventmodule.h"

// Gives the module its fixed name and leaves each message to its shares through
// EventModule::onMessage.
SystemEventModule::SystemEventModule()
    : EventModule("SystemEventModule")
{
}

bool SystemEventModule::onMessage(const std::string &eventName, json &parameter)
{
    return EventModule::onMessage(eventName, parameter);
}
