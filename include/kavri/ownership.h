// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_OWNERSHIP_H
#define KAVRI_OWNERSHIP_H

/*! \file
 * Kavri::Ownership: who deletes a registered module.
 */

namespace Kavri {

/*! Who deletes a module registered with WebEngineView::addEventModule(). */
enum class Ownership {
    /*!
     * The view deletes the module with itself, or when another module is
     * registered under its name; create it with new and never delete it
     * yourself.
     */
    ViewOwns,
    /*!
     * The host keeps and deletes the module; destroying it unregisters it.
     */
    HostOwns,
};

} // namespace Kavri

#endif // KAVRI_OWNERSHIP_H
