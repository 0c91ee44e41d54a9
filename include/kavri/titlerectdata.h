// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TITLERECTDATA_H
#define KAVRI_TITLERECTDATA_H

/*! \file
 * TitleRectData: one title-bar region reported by the page.
 */

#include <kavri/kavri_export.h>

#include <QtCore/QRect>

namespace Kavri {

/*!
 * One title-bar region reported by the page, in the view's logical pixels.
 *
 * A point is title bar when it lies inside a region whose status is true and
 * outside every region whose status is false (the bar's holes).
 */
struct KAVRI_EXPORT TitleRectData
{
    bool status; /*!< true for a bar, false for a hole in it. */
    QRect rect; /*!< The region, relative to the view. */
};

} // namespace Kavri

/*! The global name of Kavri::TitleRectData. */
using TitleRectData = Kavri::TitleRectData;

#endif // KAVRI_TITLERECTDATA_H
