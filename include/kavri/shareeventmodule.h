// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_SHAREEVENTMODULE_H
#define KAVRI_SHAREEVENTMODULE_H

/*! \file
 * ShareEventModule: a handler that several modules consult.
 */

#include <kavri/eventmodule.h>

namespace Kavri {

/*!
 * A module without a name of its own, which the page does not address: the
 * modules it is attached to (EventModule::addShareEventModule()) consult it
 * for the requests they do not handle themselves. Derive from it and
 * override onMessage(). Attached with the one-argument form, it belongs to
 * the modules holding it and is deleted with the last of them; attached
 * with Ownership::HostOwns, the host deletes it. Its send() pushes to the
 * page of every module holding it, as that module: the page sees the push
 * come from the module it asked. It is an EventModule in every other way:
 * it may carry shares of its own, and any module may be attached as a share.
 */
class KAVRI_EXPORT ShareEventModule : public EventModule
{
    Q_OBJECT
public:
    /*! Creates a share, held by no module yet; it has no name of its own. */
    ShareEventModule();
    /*! Detaches it from every module holding it, as any module's destructor does. */
    ~ShareEventModule() override;
};

} // namespace Kavri

/*! The global name of Kavri::ShareEventModule. */
using ShareEventModule = Kavri::ShareEventModule;

#endif // KAVRI_SHAREEVENTMODULE_H
