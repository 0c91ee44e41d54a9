// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/navigationguard.h"

#include "bridge/documentlife.h"
#include "bridge/webeventdispatch.h"

#include <QWebEngineHistory>
#include <QWebEnginePage>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QWebEngineNavigationRequest>
#endif

namespace Kavri {

namespace {

const QUrl blankUrl(QStringLiteral("about:blank"));

} // namespace

NavigationGuard::NavigationGuard(WebEventDispatch *dispatch, const QUrl &home, QObject *parent)
    : QObject(parent)
    , dispatch(dispatch)
    , life(&dispatch->documents())
    , homeUrl(home)
    , rules(home)
    , tracker(life, &rules, [this] { return entry(); }, [this](const QUrl &url) { refused(url); })
{
    life->setWatcher([this](DocumentLife::Contact kind) {
        if (page)
            tracker.contact(kind);
    });
    connect(life, &DocumentLife::ended, this, [this](quint64, bool crashed) {
        if (crashed)
            tracker.rendererGone();
    });
}

NavigationGuard::~NavigationGuard()
{
    if (dispatch)
        life->setWatcher(nullptr);
}

void NavigationGuard::watch(QWebEnginePage *newPage)
{
    if (page)
        QObject::disconnect(page, nullptr, this, nullptr);
    page = newPage;
    if (!dispatch)
        return;
    // Whatever the page holds is judged afresh; an empty page waits for its first commit.
    tracker.reset();
    if (!newPage)
        return;
    connect(newPage, &QWebEnginePage::loadStarted, this, [this] { tracker.navigationStarted(); });
    connect(newPage, &QWebEnginePage::loadFinished, this, [this](bool ok) { tracker.navigationFinished(ok); });
    connect(newPage, &QWebEnginePage::urlChanged, this, [this] { tracker.pageChanged(); });
    connect(newPage, &QWebEnginePage::loadProgress, this, [this] { tracker.pageChanged(); });
    connect(newPage, &QWebEnginePage::titleChanged, this, [this] { tracker.pageChanged(); });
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
        // Pushes wait from here: a navigation that starts while a load is
        // still under way gets no loadStarted, and a push sent before the
        // commit can land in the next document.
        tracker.navigationStarted();
    });
#endif
}

CommitTracker::Entry NavigationGuard::entry() const
{
    CommitTracker::Entry now;
    if (!page)
        return now;
    QWebEngineHistory *history = page->history();
    now.index = history->currentItemIndex();
    // itemAt answers an invalid item for an index out of range.
    if (now.index >= 0 && now.index < history->count()) {
        const QWebEngineHistoryItem item = history->itemAt(now.index);
        now.url = item.url();
        now.visited = item.lastVisited();
    }
    return now;
}

void NavigationGuard::reconsider()
{
    if (dispatch)
        tracker.reconsider();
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
