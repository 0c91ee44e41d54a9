// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FALLBACKACCESSIBLE_H
#define KAVRI_FALLBACKACCESSIBLE_H

class QWebEngineView;

namespace Kavri {

/*
 * What assistive technology sees of a view while its fallback covers it:
 * the fallback, an alert named by its heading, with its words and buttons,
 * and not the document under it (Chromium's error page, or the tree a dead
 * renderer left). Qt's accessible interface of a web view exposes its
 * document only, whatever child widgets it has; while the fallback covers
 * the view, a factory installed here answers for the view instead.
 */
void installFallbackAccessibility();

// The view's interface is made again, by the web engine's factory or this
// one, whichever applies now, and screen readers are told.
void fallbackCoverChanged(QWebEngineView *view);

} // namespace Kavri

#endif // KAVRI_FALLBACKACCESSIBLE_H
