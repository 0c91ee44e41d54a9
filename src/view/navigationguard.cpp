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
    , rules(home)
{
    life->setWatcher([this](DocumentLife::Contact kind) { contact(int(kind)); });
    connect(life, &DocumentLife::ended, this, [this](quint64, bool crashed) {
        if (crashed) {
            // The renderer is gone: nothing of its navigation will come.
            loading = pending = candidate = false;
            updateHold();
        }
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
    loading = pending = candidate = false;
    seen = marker();
    if (!dispatch)
        return;
    // Whatever the page holds is judged afresh; an empty page waits for its first commit.
    const QUrl current = committedUrl();
    if (newPage && !current.isEmpty()) {
        begin(current);
    } else {
        life->end(false);
        pending = newPage != nullptr;
        loading = pending;
        updateHold();
    }
    if (!newPage)
        return;
    connect(newPage, &QWebEnginePage::loadStarted, this, &NavigationGuard::started);
    connect(newPage, &QWebEnginePage::loadFinished, this, &NavigationGuard::finished);
    connect(newPage, &QWebEnginePage::urlChanged, this, &NavigationGuard::changed);
    connect(newPage, &QWebEnginePage::loadProgress, this, &NavigationGuard::changed);
    connect(newPage, &QWebEnginePage::titleChanged, this, &NavigationGuard::changed);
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
        started();
    });
#endif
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

NavigationGuard::Marker NavigationGuard::marker() const
{
    Marker now;
    if (!page)
        return now;
    QWebEngineHistory *history = page->history();
    now.index = history->currentItemIndex();
    if (now.index >= 0 && now.index < history->count()) {
        const QWebEngineHistoryItem item = history->itemAt(now.index);
        now.url = item.url();
        now.visited = item.lastVisited();
    }
    return now;
}

bool NavigationGuard::moved()
{
    const Marker now = marker();
    if (now == seen)
        return false;
    seen = now;
    return !now.url.isEmpty();
}

void NavigationGuard::started()
{
    if (!dispatch)
        return;
    // A commit that happened since the last look still counts.
    if (loading && moved())
        committed(seen.url);
    else
        seen = marker();
    loading = true;
    pending = true;
    updateHold();
}

void NavigationGuard::finished(bool ok)
{
    if (!dispatch || !loading)
        return;
    if (moved())
        committed(seen.url);
    if (candidate) {
        begin(candidateUrl);
    } else if (pending && (ok || life->current() == 0)) {
        // A load that succeeded has committed, even where the history entry
        // looks the same (a reload).
        const QUrl url = committedUrl();
        if (!url.isEmpty())
            begin(url);
    }
    // Otherwise nothing committed (refused, stopped, a download): the document stays.
    loading = pending = candidate = false;
    updateHold();
}

void NavigationGuard::changed()
{
    if (!dispatch)
        return;
    if (loading || pending || candidate) {
        if (moved())
            committed(seen.url);
        return;
    }
    // Outside a load: the document renamed itself, or Qt did not announce a
    // navigation. A rename keeps what the document is; a refused URL may be
    // a new document, which must get nothing.
    if (!moved() || life->current() == 0)
        return;
    if (life->isAllowed() && !rules.allows(seen.url))
        begin(seen.url);
}

void NavigationGuard::contact(int kind)
{
    if (!dispatch || !page)
        return;
    if ((loading || pending || candidate) && moved())
        committed(seen.url);
    switch (DocumentLife::Contact(kind)) {
    case DocumentLife::Contact::ClientStart:
        // Only a new document starts a client while its navigation is open.
        if (candidate)
            begin(candidateUrl);
        else if (pending || life->current() == 0)
            begin(committedUrl());
        break;
    case DocumentLife::Contact::Message:
        // Whatever sent it is a document, judged by what the history holds.
        if (life->current() == 0) {
            begin(committedUrl());
            break;
        }
        // A client that was there before the history moved: the same document.
        if (candidate) {
            candidate = false;
            updateHold();
        }
        break;
    case DocumentLife::Contact::Delivery:
        break;
    }
}

void NavigationGuard::committed(const QUrl &url)
{
    if (life->current() == 0) {
        begin(url);
        return;
    }
    candidate = true;
    candidateUrl = url;
    updateHold();
}

void NavigationGuard::begin(const QUrl &url)
{
    pending = false;
    candidate = false;
    const bool allowed = rules.allows(url);
    life->begin(url, allowed);
    updateHold();
    if (!allowed)
        refused(url);
}

void NavigationGuard::updateHold()
{
    life->setWatchDeliveries(loading || pending || candidate);
    life->setHeld(pending || candidate);
}

void NavigationGuard::reconsider()
{
    if (!dispatch || life->current() == 0)
        return;
    const bool allowed = rules.allows(life->origin());
    const bool wasAllowed = life->isAllowed();
    life->judge(allowed);
    if (wasAllowed && !allowed)
        refused(life->origin());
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
