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
 * A handler that several modules consult for the requests they do not handle
 * themselves. Derive from it and override onMessage(); create it with new and
 * attach it with EventModule::addShareEventModule(). It is deleted with the
 * last module that holds it. Its send() pushes to the page of every module
 * holding it, as that module: the page sees the push come from the module
 * it asked.
 */
class KAVRI_EXPORT ShareEventModule : public EventModule
{
    Q_OBJECT
public:
    /*! Creates a share, held by no module yet; it has no name of its own. */
    ShareEventModule();
    /*! Deleted by the last module that holds it; never delete it yourself while one does. */
    ~ShareEventModule() override;

private:
    friend class EventModule;

    void detach(EventModule *holder);
};

} // namespace Kavri

/*! The global name of Kavri::ShareEventModule. */
using ShareEventModule = Kavri::ShareEventModule;

#endif // KAVRI_SHAREEVENTMODULE_H
