// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/committracker.h"

namespace Kavri {

CommitTracker::CommitTracker(DocumentLife *life, const OriginPolicy *rules, Look look, Refused refused)
    : life(life)
    , rules(rules)
    , look(std::move(look))
    , refused(std::move(refused))
{
}

void CommitTracker::reset()
{
    loading = pending = candidate = false;
    announcing = false;
    seen = look();
    if (!seen.url.isEmpty()) {
        begin(seen.url);
        return;
    }
    // An empty page: its first commit begins the first document.
    life->end(false);
    loading = pending = true;
    updateHold();
}

bool CommitTracker::moved()
{
    const Entry now = look();
    if (now == seen)
        return false;
    seen = now;
    return !now.url.isEmpty();
}

void CommitTracker::navigationStarted()
{
    // A commit that happened since the last look still counts.
    if (loading && moved())
        committed(seen.url);
    else
        seen = look();
    loading = true;
    pending = true;
    // What announces itself from now on is the navigation's document.
    unannounced = false;
    updateHold();
}

void CommitTracker::navigationFinished(bool ok)
{
    if (!loading)
        return;
    if (moved())
        committed(seen.url);
    if (announcing)
        // Its documents announce themselves: a move without one was a
        // rename, a load without one made no document the page can reach.
        keepDocument();
    else if (candidate)
        settleCandidate(candidateAnnounced && ok);
    else if (pending && (ok || life->current() == 0) && !seen.url.isEmpty())
        begin(seen.url);
    // Otherwise nothing committed (refused, stopped, a download): the document stays.
    loading = pending = candidate = false;
    updateHold();
}

void CommitTracker::pageChanged()
{
    if (loading || pending || candidate) {
        if (moved())
            committed(seen.url);
        return;
    }
    if (!moved() || life->current() == 0)
        return;
    if (life->isAllowed() && !rules->allows(seen.url))
        begin(seen.url);
}

void CommitTracker::contact(DocumentLife::Contact kind)
{
    if ((loading || pending || candidate) && moved())
        committed(seen.url);
    switch (kind) {
    case DocumentLife::Contact::Created: {
        // The view sees a commit in the history before the document it made
        // can send anything, so the rules above may have begun this very
        // document already: then it is that one, now sure.
        const Entry now = look();
        seen = now;
        announcing = true;
        if (unannounced && now == begunAt) {
            unannounced = false;
            pending = candidate = false;
            updateHold();
            break;
        }
        // Otherwise, whatever the history showed before, a new document.
        if (!now.url.isEmpty())
            begin(now.url);
        unannounced = false;
        break;
    }
    case DocumentLife::Contact::ClientStart:
        // The document had no announcement to come: the next one is another's.
        unannounced = false;
        // Only a new document starts a client while its navigation is open,
        // unless documents announce themselves: then it is a rename's.
        if (announcing)
            keepDocument();
        else if (candidate)
            settleCandidate(candidateAnnounced);
        else if (pending || life->current() == 0)
            begin(look().url);
        break;
    case DocumentLife::Contact::Message:
        unannounced = false;
        // Whatever sent it is a document, judged by what the history holds,
        // unless documents announce themselves: one that did not is none.
        if (announcing) {
            keepDocument();
        } else if (life->current() == 0) {
            begin(look().url);
        } else if (candidate) {
            // A client that was there before the history moved: the same document.
            candidate = false;
            updateHold();
        }
        break;
    case DocumentLife::Contact::Delivery:
        break;
    }
}

void CommitTracker::rendererGone()
{
    // Nothing of the renderer's navigation will come.
    loading = pending = candidate = false;
    updateHold();
}

void CommitTracker::reconsider()
{
    if (life->current() == 0)
        return;
    const bool wasAllowed = life->isAllowed();
    const bool allowed = rules->allows(life->origin());
    life->judge(allowed);
    if (wasAllowed && !allowed)
        refused(life->origin());
}

void CommitTracker::committed(const QUrl &url)
{
    if (life->current() == 0) {
        begin(url);
        return;
    }
    candidate = true;
    candidateUrl = url;
    candidateAnnounced = pending;
    updateHold();
}

void CommitTracker::settleCandidate(bool announced)
{
    // A refused document that renamed itself into an allowed URL stays what it is.
    if (!announced && !life->isAllowed() && rules->allows(candidateUrl)) {
        candidate = false;
        updateHold();
        return;
    }
    begin(candidateUrl);
}

void CommitTracker::keepDocument()
{
    candidate = false;
    updateHold();
}

void CommitTracker::begin(const QUrl &url)
{
    pending = false;
    candidate = false;
    unannounced = true;
    begunAt = look();
    const bool allowed = rules->allows(url);
    life->begin(url, allowed);
    updateHold();
    if (!allowed)
        refused(url);
}

void CommitTracker::updateHold()
{
    life->setWatchDeliveries(loading || pending || candidate);
    life->setHeld(pending || candidate);
}

} // namespace Kavri
