// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_NAVIGATIONRULE_H
#define KAVRI_NAVIGATIONRULE_H

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace Kavri {

enum class NavigationVerdict {
    Load,           // the view loads it
    OpenExternally, // the desktop opens it (system browser, mail program...)
    Refuse          // nothing happens
};

// What is known when a frame of the page is about to navigate.
struct NavigationFacts
{
    QUrl target;
    bool mainFrame = true;
    // The web engine loads the target's scheme itself; otherwise only an
    // external program could.
    bool engineScheme = true;
    // The host lets the desktop open the target's scheme.
    bool schemeOpensExternally = false;
    // The bridge would answer a document at the target.
    bool targetAllowed = false;
    // The bridge answers the document now in the page.
    bool documentAllowed = false;
    bool restricted = true;
    bool userGesture = false;
};

/*
 * Where a navigation goes. External programs start only for a scheme the
 * host allows, on a user gesture, from the main frame of a document the
 * bridge answers. With navigation restricted, a main-frame navigation to a
 * document the bridge would refuse is refused, except that an http(s) one
 * that the user asked for (a gesture, from an allowed document) opens in the
 * system browser. Frames navigate freely: they never reach the bridge.
 */
NavigationVerdict judgeNavigation(const NavigationFacts &facts);

/*
 * What a request for a new window (target=_blank, window.open) gets: the
 * system browser for an http(s) URL asked for by the user from a document
 * the bridge answers; nothing otherwise.
 */
NavigationVerdict judgeNewWindow(const QUrl &target, bool openerAllowed, bool userGesture);

// Schemes the web engine loads without help; a scheme handler installed on
// the page's profile adds to them.
bool isEngineScheme(const QString &scheme);

} // namespace Kavri

#endif // KAVRI_NAVIGATIONRULE_H
