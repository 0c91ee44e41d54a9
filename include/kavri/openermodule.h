// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_OPENERMODULE_H
#define KAVRI_OPENERMODULE_H

/*! \file
 * Kavri::OpenerModule: URLs and files handed to the desktop's programs.
 */

#include <kavri/commandmodule.h>
#include <kavri/openerscope.h>

#include <memory>

namespace Kavri {

/*!
 * The module "opener": opens a URL in the desktop's program for it (the
 * system browser for http(s)) or a local file in its default application,
 * through QDesktopServices::openUrl(), within an OpenerScope.
 *
 * | Command | Takes | Answers |
 * |---|---|---|
 * | "url" | url | — once handed to the desktop |
 * | "file" | path | — once handed to the desktop |
 *
 * Anything outside the scope is refused with a code and nothing opens.
 */
class KAVRI_EXPORT OpenerModule : public CommandModule
{
public:
    /*! A module named "opener" that opens what \a scope holds. */
    explicit OpenerModule(OpenerScope scope);
    ~OpenerModule() override;


    /*! What the module opens. */
    const OpenerScope &scope() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Kavri

#endif // KAVRI_OPENERMODULE_H
