// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TITLEBARREGIONS_H
#define KAVRI_TITLEBARREGIONS_H

#include <kavri/json.h>
#include <kavri/titlerectdata.h>

#include <QtCore/QList>
#include <QtCore/QPoint>

namespace Kavri {

// Replaces out with the regions of a "titlebar-hover" envelope. "data" may be
// an array of items, an object (items in key order), null or absent; a
// missing "data" is added as null, as later receivers of the event expect.
// Coordinates follow json::get<int>(): integers keep their low 32 bits,
// floats truncate toward zero, booleans count 1 and 0.
// A malformed report returns false and leaves out empty: half a list could
// turn a button into a drag area. Never throws.
// An item may carry "maximize": true, which marks the page's maximise button
// (the first marked item counts); maximizeButton, when given, gets its
// rectangle, or a null one. The item is a region like any other.
bool parseTitleBarRegions(json &envelope, QList<TitleRectData> &out,
                          QRect *maximizeButton = nullptr);

// True when regions is not empty and local (view coordinates) lies inside
// every inclusion and outside every exclusion. A false answer empties the
// list, so the page must report again to re-arm the title bar. One pass,
// no allocation: this runs on every hit test.
bool matchTitleBar(QList<TitleRectData> &regions, QPoint local);

// True when local lies on the maximise button of a report that is still
// armed: the button is forgotten together with the regions.
bool matchMaximizeButton(const QList<TitleRectData> &regions, const QRect &button, QPoint local);

} // namespace Kavri

#endif // KAVRI_TITLEBARREGIONS_H
