// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/newwindowpage.h"

#include "security/navigationrule.h"
#include "view/pagesafety.h"

#include <QtCore/QTimer>

namespace Kavri {

namespace {

// A window that never navigates is not kept for the opener's lifetime.
constexpr int UnusedLifetimeMs = 30000;

} // namespace

NewWindowPage::NewWindowPage(PageSafety *safety, bool userGesture, QWebEnginePage *opener)
    : QWebEnginePage(opener->profile(), opener)
    , safety(safety)
    , userGesture(userGesture)
{
    QTimer::singleShot(UnusedLifetimeMs, this, &QObject::deleteLater);
}

bool NewWindowPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    if (!isMainFrame || done)
        return false;
    done = true;
    // The opener was judged when it asked for the window.
    if (safety && judgeNewWindow(url, true, userGesture) == NavigationVerdict::OpenExternally)
        safety->openExternally(url);
    deleteLater();
    return false;
}

} // namespace Kavri
