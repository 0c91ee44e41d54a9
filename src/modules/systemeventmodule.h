// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_SYSTEMEVENTMODULE_H
#define KAVRI_SYSTEMEVENTMODULE_H

#include <kavri/eventmodule.h>

// A module under the fixed name "SystemEventModule" that only carries shares.
// Deliberately without Q_OBJECT: it is an EventModule to the meta-object system.
class SystemEventModule : public EventModule
{
public:
    SystemEventModule();

    bool onMessage(const std::string &eventName, json &parameter) override;
};

#endif // KAVRI_SYSTEMEVENTMODULE_H
