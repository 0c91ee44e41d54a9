// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TITLERECTDATA_H
#define KAVRI_TITLERECTDATA_H

#include <kavri/kavri_export.h>

#include <QtCore/QRect>

// One title-bar region reported by the page, in the view's logical pixels.
struct KAVRI_EXPORT TitleRectData
{
    bool status; // true: the point must lie inside rect; false: outside it
    QRect rect;
};

#endif // KAVRI_TITLERECTDATA_H
