// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/documentjudge.h"

#include "bridge/documentlife.h"

#include <QWebEngineHistory>
#include <QWebEnginePage>

namespace Kavri {

// Feeds a page's engine events to the CommitTracker and reads the current history entry whenever
// the tracker asks for it. Loads and page changes arrive through the methods here, contacts
// through the watcher set on the DocumentLife. The tracker holds the life by plain pointer, so
// calls that do not come from the life itself check first that it still exists.
DocumentJudge::DocumentJudge(DocumentLife *documents, const QUrl &home, QObject *parent)
    : QObject(parent)
    , life(documents)
    , homeUrl(home)
    , rules(home)
    , tracker(documents, &rules, [this] { return entry(); },
              [this](const QUrl &url) { Q_EMIT documentRefused(url); })
{
    life->setWatcher([this](DocumentLife::Contact kind) {
        if (page)
            tracker.contact(kind);
    });
    connect(documents, &DocumentLife::ended, this, [this](quint64, bool crashed) {
        // Nothing of the renderer's navigation will come.
        if (crashed)
            tracker.rendererGone();
    });
}

DocumentJudge::~DocumentJudge()
{
    // The watcher captures this judge, so it must not outlast it; the life may have gone first.
    if (life)
        life->setWatcher(nullptr);
}

void DocumentJudge::follow(QWebEnginePage *newPage)
{
    page = newPage;
    if (life)
        tracker.reset();
}

void DocumentJudge::loadStarted()
{
    if (life && page)
        tracker.navigationStarted();
}

void DocumentJudge::loadFinished(bool ok)
{
    if (life && page)
        tracker.navigationFinished(ok);
}

void DocumentJudge::pageChanged()
{
    if (life && page)
        tracker.pageChanged();
}

void DocumentJudge::reconsider()
{
    if (life)
        tracker.reconsider();
}

CommitTracker::Entry DocumentJudge::entry() const
{
    // Without a page the entry stays at index -1 with an empty URL and no time.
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

} // namespace Kavri
