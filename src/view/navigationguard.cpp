// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/navigationguard.h"

#include "bridge/documentjudge.h"

#include <QWebEngineHistory>
#include <QWebEnginePage>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QWebEngineNavigationRequest>
#endif

namespace Kavri {

namespace {

const QUrl blankUrl(QStringLiteral("about:blank"));

} // namespace

NavigationGuard::NavigationGuard(DocumentJudge *judge, QObject *parent)
    : QObject(parent)
    , judge(judge)
{
    connect(judge, &DocumentJudge::documentRefused, this, &NavigationGuard::refused);
}

void NavigationGuard::watch(QWebEnginePage *newPage)
{
    if (page) {
        QObject::disconnect(page, nullptr, this, nullptr);
        if (judge)
            QObject::disconnect(page, nullptr, judge, nullptr);
    }
    page = newPage;
    if (!judge)
        return;
    // Whatever the page holds is judged afresh; an empty page waits for its first commit.
    judge->follow(newPage);
    if (!newPage)
        return;
    DocumentJudge *const to = judge;
    connect(newPage, &QWebEnginePage::loadStarted, to, &DocumentJudge::loadStarted);
    connect(newPage, &QWebEnginePage::loadFinished, to, &DocumentJudge::loadFinished);
    connect(newPage, &QWebEnginePage::urlChanged, to, &DocumentJudge::pageChanged);
    connect(newPage, &QWebEnginePage::loadProgress, to, &DocumentJudge::pageChanged);
    connect(newPage, &QWebEnginePage::titleChanged, to, &DocumentJudge::pageChanged);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 asks before a main-frame navigation, redirects included, so a
    // refused document need not even load.
    connect(newPage, &QWebEnginePage::navigationRequested, this, [this](QWebEngineNavigationRequest &request) {
        if (!request.isMainFrame() || !judge)
            return;
        if (restrictNavigation && !judge->policy().allows(request.url())) {
            request.reject();
            return;
        }
        // Pushes wait from here: a navigation that starts while a load is
        // still under way gets no loadStarted, and a push sent before the
        // commit can land in the next document.
        judge->loadStarted();
    });
#endif
}

void NavigationGuard::refused(const QUrl &url)
{
    // Both run after the current call of the page has returned: the host's
    // slot may delete the view, and a load must not start inside a message.
    QMetaObject::invokeMethod(this, [this, url] {
        if (restrictNavigation && page && url != blankUrl) {
            // Back to where the refused navigation came from, once it has
            // stopped (Qt ignores a history step while it loads); a blank
            // page when there is nothing to go back to.
            page->triggerAction(QWebEnginePage::Stop);
            QMetaObject::invokeMethod(this, [this] {
                if (!page)
                    return;
                if (page->history()->canGoBack())
                    page->history()->back();
                else
                    page->setUrl(blankUrl);
            }, Qt::QueuedConnection);
        }
        // Last: the host's slot may delete the view and this guard with it.
        Q_EMIT documentRefused(url);
    }, Qt::QueuedConnection);
}

} // namespace Kavri
