// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "security/navigationrule.h"

namespace Kavri {

namespace {

// Turns facts gathered by the caller into a verdict on a navigation or a new-window request, and
// tells the engine's built-in schemes from others, without acting on the verdict itself.
bool isWeb(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace

NavigationVerdict judgeNavigation(const NavigationFacts &facts)
{
    // The restricted flag is not consulted in this branch, so lifting the restriction does not let
    // a page start external programs without a gesture.
    if (!facts.engineScheme) {
        const bool launch = facts.schemeOpensExternally && facts.mainFrame && facts.documentAllowed
                         && facts.userGesture;
        return launch ? NavigationVerdict::OpenExternally : NavigationVerdict::Refuse;
    }
    if (!facts.mainFrame || !facts.restricted || facts.targetAllowed)
        return NavigationVerdict::Load;
    // A file: or data: target that gets this far is refused even with a gesture, as only http(s)
    // goes to the browser.
    if (isWeb(facts.target) && facts.documentAllowed && facts.userGesture)
        return NavigationVerdict::OpenExternally;
    return NavigationVerdict::Refuse;
}

NavigationVerdict judgeNewWindow(const QUrl &target, bool openerAllowed, bool userGesture)
{
    return isWeb(target) && openerAllowed && userGesture ? NavigationVerdict::OpenExternally
                                                         : NavigationVerdict::Refuse;
}

bool isEngineScheme(const QString &scheme)
{
    static const char *const builtIn[] = {"http",   "https", "file",       "qrc",  "data",        "blob",
                                          "about",  "ws",    "wss",        "filesystem", "javascript",
                                          "chrome", "chrome-error", "devtools", "view-source"};
    // The list is in lower case, so "HTTPS" matches only after this folding.
    const QString name = scheme.toLower();
    for (const char *known : builtIn) {
        if (name == QLatin1String(known))
            return true;
    }
    return false;
}

} // namespace Kavri
