// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_OUTBOX_H
#define KAVRI_OUTBOX_H

#include "bridge/pushbatch.h"
#include "bridge/outgoingtext.h"

#include <QtCore/QObject>

#include <deque>
#include <functional>

namespace Kavri {

class DocumentLife;

/*
 * Carries what goes to the page: pushes and deferred answers, each for one
 * document. A text for a document that is not the current one is dropped; one
 * for the current document leaves at once when the document is allowed and
 * not held, waits while it is held, and is dropped when it is refused.
 *
 * What waits is bounded by MaxHeldTexts and MaxHeldBytes: a text beyond
 * either is dropped and counted, and overflowed() tells of it once per turn
 * of the event loop.
 *
 * Pushes that leave in one turn of the event loop travel together: the
 * turn's first push leaves at once, so a lone push is not delayed; the
 * later ones gather in a PushBatch that leaves when it is full, at the end
 * of the turn, or before anything else leaves (an answer, or, through
 * flush(), a reply), so that nothing overtakes a push sent before it. A
 * batch is for the document it was gathered in: one that ended or was
 * refused meanwhile drops it.
 */
class Outbox : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Push, Answer };
    using Sink = std::function<void(OutgoingText &&text, Kind kind)>;

    static constexpr std::size_t MaxHeldTexts = 4096;
    static constexpr std::size_t MaxHeldBytes = 16 * 1024 * 1024;

    Outbox(DocumentLife *life, Sink sink, QObject *parent);

    // document 0: the current one.
    void post(OutgoingText text, Kind kind, quint64 document = 0);
    // Counts texts dropped elsewhere for want of room (pushes from threads).
    void countDropped(quint64 count);
    // The pushes gathered this turn leave now: called before a reply leaves
    // by a road of its own (a slot's return value).
    void flush();

    quint64 droppedCount() const { return dropped; }
    std::size_t heldCount() const { return held.size(); }

Q_SIGNALS:
    // Queued: the total of texts dropped for want of room so far.
    void overflowed(quint64 dropped);

private:
    struct Held
    {
        OutgoingText text;
        Kind kind;
        quint64 document;
    };

    void release();
    void forget(quint64 document);
    void overflow(quint64 count);
    void sendPush(OutgoingText text, quint64 document);
    void endTurn();
    // Waits with what is held; count is the pushes the text carries.
    void keep(OutgoingText text, Kind kind, quint64 document, quint64 count);

    DocumentLife *life;
    Sink sink;
    std::deque<Held> held;
    std::size_t heldBytes = 0;
    quint64 dropped = 0;
    bool noticePending = false;
    bool releasing = false;
    PushBatch batch;
    quint64 batchDocument = 0;
    // A push has left this turn; the end of the turn is posted.
    bool turnOpen = false;
};

} // namespace Kavri

#endif // KAVRI_OUTBOX_H
