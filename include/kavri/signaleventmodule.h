// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_SIGNALEVENTMODULE_H
#define KAVRI_SIGNALEVENTMODULE_H

#include <kavri/eventmodule.h>

/*!
 * A module that turns every request into the signal onmessage(), so a host can
 * answer with a lambda or any slot instead of deriving a class. The last
 * receiver's result counts; when it is false the shares are consulted.
 */
class KAVRI_EXPORT SignalEventModule : public EventModule
{
    Q_OBJECT
public:
    explicit SignalEventModule(std::string name);
    ~SignalEventModule() override;

Q_SIGNALS:
    bool onmessage(const std::string &, json &);

protected:
    bool onMessage(const std::string &eventName, json &parameter) override;
};

#endif // KAVRI_SIGNALEVENTMODULE_H
