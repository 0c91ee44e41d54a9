// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_EXPORT_H
#define KAVRI_EXPORT_H

/*! \file
 * The export macro of the library's symbols.
 */

/*!
 * \def KAVRI_EXPORT
 * Marks a class or function of the library's interface: exported while the
 * library is built, imported by its users. Define KAVRI_STATIC_DEFINE when
 * linking a static Kavri.
 */

#include <QtCore/qglobal.h>

#if defined(KAVRI_STATIC_DEFINE)
#  define KAVRI_EXPORT
#elif defined(KAVRI_BUILDING_LIBRARY)
#  define KAVRI_EXPORT Q_DECL_EXPORT
#else
#  define KAVRI_EXPORT Q_DECL_IMPORT
#endif

#endif // KAVRI_EXPORT_H
