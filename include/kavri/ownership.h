// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_OWNERSHIP_H
#define KAVRI_OWNERSHIP_H

/*! \file
 * Kavri::Ownership: who deletes a registered module.
 */

namespace Kavri {

/*!
 * Who deletes a module registered with WebEngineView::addEventModule() or
 * attached as a share with EventModule::addShareEventModule().
 */
enum class Ownership {
    /*!
     * The view (or, for a share, the module holding it) deletes the module
     * when it lets it go: with itself, or when another module is registered
     * under the module's name. A module held so by several views or modules
     * belongs to them together and is deleted by the last of them. Create
     * it with new and never delete it yourself.
     */
    ViewOwns,
    /*!
     * The host keeps and deletes the module; destroying it unregisters it
     * from every view and detaches it from every module holding it.
     */
    HostOwns,
};

} // namespace Kavri

#endif // KAVRI_OWNERSHIP_H
