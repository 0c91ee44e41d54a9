// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_SIGNALEVENTMODULE_H
#define KAVRI_SIGNALEVENTMODULE_H

/*! \file
 * SignalEventModule: a module answered through a signal.
 */

#include <kavri/eventmodule.h>

namespace Kavri {

/*!
 * A module that turns every request into the signal onmessage(), so a host can
 * answer with a lambda or any slot instead of deriving a class. The last
 * receiver's result counts; when it is false the shares are consulted.
 */
class KAVRI_EXPORT SignalEventModule : public EventModule
{
    Q_OBJECT
public:
    /*! Creates a module answering requests addressed to \a name. */
    explicit SignalEventModule(std::string name);
    ~SignalEventModule() override;

Q_SIGNALS:
    /*!
     * Emitted for every request with its event name and envelope; a receiver
     * answers as EventModule::onMessage() does and returns true, or false to
     * decline. Connect it with a direct connection (the default).
     */
    bool onmessage(const std::string &, json &);

protected:
    /*! Emits onmessage(); when the last receiver declines, asks the shares. */
    bool onMessage(const std::string &eventName, json &parameter) override;
};

} // namespace Kavri

/*! The global name of Kavri::SignalEventModule. */
using SignalEventModule = Kavri::SignalEventModule;

#endif // KAVRI_SIGNALEVENTMODULE_H
