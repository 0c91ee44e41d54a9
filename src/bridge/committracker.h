// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_COMMITTRACKER_H
#define KAVRI_COMMITTRACKER_H

#include "bridge/documentlife.h"
#include "security/originpolicy.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>

#include <functional>

namespace Kavri {

/*
 * The rules by which a page's navigation events begin and end its documents
 * in a DocumentLife, over plain values; the DocumentJudge gives it the
 * page's signals, the contacts and the history's current entry.
 *
 * A commit shows in the history's current entry (its index, URL and time):
 * it changes in the same step as the commit, before the new document can
 * send anything. A same-document navigation (history.pushState, a fragment)
 * changes it too, so while a load is under way a change only holds the
 * page: the next contact settles it. A client starting is the new
 * document's; a call from a client already there is the same document
 * renamed, which keeps what it was. A load that finishes settles it as a
 * new document, and so does one that succeeded with the entry unchanged (a
 * reload). A move that no navigation announced, or that ends a navigation
 * which failed, never gives access to a refused document: a rename would
 * look the same. Outside a load no rename gives a document access it did not
 * have; one to a refused URL (a navigation Qt did not announce) begins a
 * refused document at once.
 *
 * A document's announcement (DocumentLife::Contact::Created) settles it:
 * the document that sends it is new, whatever the history looked like, and
 * it comes before anything else the document sends. The history shows a
 * commit before its document can announce itself, so the announcement
 * confirms a document begun from that very entry (since the last
 * navigation started, before any call) instead of beginning another. Once
 * a page's documents are seen to announce themselves, a move that none
 * announced is a rename, whatever follows it: no client starting, no load
 * finishing makes it a new document. The rules above are
 * for what the announcement cannot tell: a page whose documents do not
 * announce themselves (a channel set late) and renames.
 *
 * From a navigation's start until a commit or its end, what goes to the
 * page waits: a navigation that is refused, stopped or turns into a
 * download replaces nothing, and the document goes on as it was.
 */
class CommitTracker
{
public:
    struct Entry
    {
        int index = -1;
        QUrl url;
        QDateTime visited;
        bool operator==(const Entry &other) const
        {
            return index == other.index && url == other.url && visited == other.visited;
        }
    };
    using Look = std::function<Entry()>;
    using Refused = std::function<void(const QUrl &)>;

    // look: the history's current entry now; refused: told of every refused
    // document as it begins (and of one the rules refuse later).
    CommitTracker(DocumentLife *life, const OriginPolicy *rules, Look look, Refused refused);

    // A new page to follow: the document it holds, or none yet.
    void reset();
    void navigationStarted();
    void navigationFinished(bool ok);
    // The URL, title or load progress changed.
    void pageChanged();
    void contact(DocumentLife::Contact kind);
    void rendererGone();
    // The rules changed: the current document is judged again.
    void reconsider();

private:
    bool moved();
    void committed(const QUrl &url);
    void begin(const QUrl &url);
    void settleCandidate(bool announced);
    // A move of the history was the current document's rename.
    void keepDocument();
    void updateHold();

    DocumentLife *life;
    const OriginPolicy *rules;
    Look look;
    Refused refused;
    Entry seen;
    // From a load's start to its end: every contact and delivery looks at the history.
    bool loading = false;
    // A navigation has started and nothing has committed yet.
    bool pending = false;
    // The history moved during a load: a new document, or the same one renamed.
    bool candidate = false;
    QUrl candidateUrl;
    // The move came while a navigation had started.
    bool candidateAnnounced = false;
    // The current document was begun from the history, at begunAt, and has
    // not announced itself yet: its announcement confirms it.
    bool unannounced = false;
    Entry begunAt;
    // The page's documents announce themselves (one has, since reset()):
    // then a move of the history that none announced is a rename, even one
    // that looks like a navigation's commit.
    bool announcing = false;
};

} // namespace Kavri

#endif // KAVRI_COMMITTRACKER_H
