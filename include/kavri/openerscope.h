// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_OPENERSCOPE_H
#define KAVRI_OPENERSCOPE_H

/*! \file
 * Kavri::OpenerScope: what the opener module may open.
 */

#include <QtCore/QStringList>

namespace Kavri {

/*!
 * What the page may hand to the desktop through OpenerModule. Empty, it
 * opens nothing.
 *
 * - A URL opens when its scheme is in \a schemes and, when it has a host,
 *   that host is in \a hosts (an entry "*.example.com" takes the hosts
 *   below example.com, not example.com itself); with \a hosts empty any
 *   host of those schemes opens. A file: URL is a file, below.
 * - A file opens when its absolute path, with no "." or ".." in it, is
 *   within one of \a directories (the directory itself included) and still
 *   is once every symbolic link is followed.
 */
struct OpenerScope
{
    QStringList schemes;     //!< such as "https", "mailto"; compared without case
    QStringList hosts;       //!< such as "example.com", "*.example.com"
    QStringList directories; //!< absolute local directories
};

} // namespace Kavri

#endif // KAVRI_OPENERSCOPE_H
