// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_QFRAMELESSHELPER_H
#define KAVRI_QFRAMELESSHELPER_H

/*! \file
 * QFramelessHelper, the first name of Kavri::FramelessHelper.
 */

#include <kavri/framelesshelper.h>

/*! The first name of Kavri::FramelessHelper, kept for the code written with it. */
using QFramelessHelper = Kavri::FramelessHelper;

#endif // KAVRI_QFRAMELESSHELPER_H
