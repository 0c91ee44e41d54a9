// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/navigationguard.h"

#include "bridge/webeventdispatch.h"

#include <QWebEngineHistory>
#include <QWebEnginePage>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QWebEngineNavigationRequest>
#endif

namespace Kavri {

namespace {

using Access = WebEventDispatch::PageAccess;

const QUrl blankUrl(QStringLiteral("about:blank"));

} // namespace

NavigationGuard::NavigationGuard(WebEventDispatch *dispatch, const QUrl &home, QObject *parent)
    : QObject(parent)
    , dispatch(dispatch)
    , rules(home)
{
    dispatch->setAccessCheck([this] { return check(); });
}

NavigationGuard::~NavigationGuard()
{
    if (dispatch)
        dispatch->setAccessCheck(nullptr);
}

void NavigationGuard::watch(QWebEnginePage *newPage)
{
    if (page)
        QObject::disconnect(page, nullptr, this, nullptr);
    page = newPage;
    shownUrl = newPage ? newPage->url() : QUrl();
    // Whatever the page holds is judged afresh, as at the start of a load.
    started();
    startIndex = -2;
    if (!newPage)
        return;
    connect(newPage, &QWebEnginePage::loadStarted, this, &NavigationGuard::started);
    connect(newPage, &QWebEnginePage::loadFinished, this, &NavigationGuard::finished);
    connect(newPage, &QWebEnginePage::urlChanged, this, &NavigationGuard::urlChanged);
    connect(newPage, &QWebEnginePage::loadProgress, this, &NavigationGuard::review);
    connect(newPage, &QWebEnginePage::titleChanged, this, &NavigationGuard::review);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 asks before a main-frame navigation, redirects included, so a
    // refused document need not even load.
    connect(newPage, &QWebEnginePage::navigationRequested, this, [this](QWebEngineNavigationRequest &request) {
        if (!request.isMainFrame())
            return;
        if (restrictNavigation && !rules.allows(request.url())) {
            request.reject();
            return;
        }
        // Pushes are held from here: a navigation that starts while a load
        // is still under way gets no loadStarted, and a push sent before the
        // commit can land in the next document.
        if (navigating)
            check();
        started();
    });
#endif
}

void NavigationGuard::reconsider()
{
    if (!dispatch)
        return;
    if (navigating)
        check();
    else
        settle(judgedUrl);
}

QUrl NavigationGuard::committedUrl() const
{
    if (!page)
        return QUrl();
    QWebEngineHistory *history = page->history();
    const int index = history->currentItemIndex();
    // itemAt answers an invalid item for an index out of range.
    return index >= 0 && index < history->count() ? history->itemAt(index).url() : QUrl();
}

void NavigationGuard::started()
{
    if (!dispatch)
        return;
    navigating = true;
    waitForFinish = false;
    startIndex = page ? page->history()->currentItemIndex() : -1;
    startUrl = committedUrl();
    dispatch->setPageAccess(Access::Held);
}

void NavigationGuard::finished()
{
    // Committed or not, the navigation is over: judge what the page holds.
    if (navigating && dispatch)
        settle(committedUrl());
}

void NavigationGuard::urlChanged(const QUrl &url)
{
    shownUrl = url;
    review();
}

void NavigationGuard::review()
{
    if (!dispatch)
        return;
    if (navigating) {
        check();
        return;
    }
    // Qt does not announce a navigation that starts while a load is still
    // under way. A refused URL takes access away at once; an allowed one
    // gives it back only when a load has finished, since the same document
    // may simply have renamed itself (history.pushState).
    const QUrl committed = committedUrl();
    if (committed == judgedUrl && shownUrl == judgedUrl)
        return;
    const bool allowed = rules.allows(committed) && rules.allows(shownUrl);
    if (!allowed && dispatch->pageAccess() == Access::Allowed) {
        settle(rules.allows(committed) ? shownUrl : committed);
    } else if (allowed && dispatch->pageAccess() == Access::Refused) {
        navigating = true;
        waitForFinish = true;
        dispatch->setPageAccess(Access::Held);
    }
}

bool NavigationGuard::check()
{
    if (!dispatch)
        return false;
    if (navigating && !waitForFinish && page) {
        const int index = page->history()->currentItemIndex();
        const QUrl committed = committedUrl();
        if (!committed.isEmpty() && (index != startIndex || committed != startUrl))
            settle(committed);
    }
    if (!navigating)
        return dispatch->pageAccess() == Access::Allowed;
    // Still under way: a message is answered only if both the last committed
    // document and the one the page reports are allowed.
    return !waitForFinish && rules.allows(committedUrl()) && rules.allows(shownUrl);
}

void NavigationGuard::settle(const QUrl &committed)
{
    navigating = false;
    waitForFinish = false;
    judgedUrl = committed;
    if (rules.allows(committed)) {
        dispatch->setPageAccess(Access::Allowed);
        return;
    }
    dispatch->setPageAccess(Access::Refused);
    // Both run after the current call of the page has returned: the host's
    // slot may delete the view, and a load must not start inside a message.
    QMetaObject::invokeMethod(this, [this, committed] {
        if (restrictNavigation && page && committed != blankUrl) {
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
        Q_EMIT documentRefused(committed);
    }, Qt::QueuedConnection);
}

} // namespace Kavri
