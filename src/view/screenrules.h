// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_SCREENRULES_H
#define KAVRI_SCREENRULES_H

#include <QtCore/QVector>
#include <QtGui/QColor>

namespace Kavri {

// The page background that lets the view paint in its window. Qt 5 composes
// the page's texture into any window, so the page stays transparent there.
// Qt 6 composes it with its alpha channel, and where the window itself has
// none (not a translucent top-level) a transparent page that paints an opaque
// background of its own shows nothing at all: the page then gets the colour
// that would have shown through it, opaque.
// A view that is a window of its own has nothing under it to show through
// (Kavri makes the view itself translucent, which says nothing of what the
// host wants): its page is white where it paints nothing, as in a browser.
// A page under the fallback is opaque on both: over a transparent page Qt 5
// draws the page above every other widget of the window.
QColor pageBackground(int qtMajor, bool viewIsWindow, bool windowTranslucent, const QColor &windowColour,
                      bool covered = false);

// Whether the view reloads by itself after the renderer crashed at now (ms,
// any monotonic clock), given the times of the crashes before it: not once
// this is the limit-th crash within spanMs, so that a page that crashes at
// once does not loop.
constexpr int CrashLimit = 3;
constexpr qint64 CrashSpanMs = 60 * 1000;
bool mayReloadAfterCrash(const QVector<qint64> &earlierCrashes, qint64 now, int limit = CrashLimit,
                         qint64 spanMs = CrashSpanMs);

// What the native fallback over the page shows, followed through the page's
// events. A failed load is told over the refusal that Chromium's error page
// draws with it, whichever of the two comes first; a document refused by the
// bridge keeps the fallback when its load finishes, until the page shows an
// allowed URL again (Accepted: going back after a refusal may finish no load).
enum class FallbackReason { None, LoadFailed, Crashed, Refused };
enum class PageEvent { LoadStarted, LoadFailed, LoadSucceeded, Refused, Accepted, Crashed };
struct FallbackState
{
    FallbackReason shown = FallbackReason::None;
    // Both about the load under way, or the last one.
    bool loadFailed = false;
    bool documentRefused = false;
};
FallbackState nextFallbackState(FallbackState state, PageEvent event);

} // namespace Kavri

#endif // KAVRI_SCREENRULES_H
