// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/outbox.h"

#include "bridge/documentlife.h"

#include <QtCore/QPointer>

namespace Kavri {

Outbox::Outbox(DocumentLife *life, Sink sink, QObject *parent)
    : QObject(parent)
    , life(life)
    , sink(std::move(sink))
{
    connect(life, &DocumentLife::accessChanged, this, &Outbox::release);
    connect(life, &DocumentLife::ended, this, [this](quint64 document) { forget(document); });
}

void Outbox::post(OutgoingText text, Kind kind, quint64 document)
{
    // The watcher may see the commit this text must not cross.
    life->contact(DocumentLife::Contact::Delivery);
    const quint64 target = document ? document : life->current();
    if (target == 0 || target != life->current() || !life->isAllowed())
        return;
    // Behind what waits already, so that the order holds.
    if (!life->isHeld() && held.empty()) {
        if (kind == Kind::Push) {
            sendPush(std::move(text), target);
            return;
        }
        const QPointer<Outbox> self(this);
        flush();
        if (!self)
            return;
        // A receiver of the batch may have changed what may leave.
        if (life->isOpen() && held.empty() && target == life->current()) {
            sink(std::move(text), kind);
            return;
        }
        if (target != life->current() || !life->isAllowed())
            return;
    } else {
        flush();
    }
    keep(std::move(text), kind, target, 1);
    if (!life->isHeld())
        release();
}

void Outbox::keep(OutgoingText text, Kind kind, quint64 document, quint64 count)
{
    const std::size_t bytes = text.memoryBytes();
    if (held.size() >= MaxHeldTexts || heldBytes + bytes > MaxHeldBytes) {
        overflow(count);
        return;
    }
    held.push_back({std::move(text), kind, document});
    heldBytes += bytes;
}

void Outbox::sendPush(OutgoingText text, quint64 document)
{
    if (!turnOpen) {
        // The turn's first push: at once, and what follows it this turn gathers.
        turnOpen = true;
        QMetaObject::invokeMethod(this, &Outbox::endTurn, Qt::QueuedConnection);
        sink(std::move(text), Kind::Push);
        return;
    }
    const QPointer<Outbox> self(this);
    if (text.isUtf8()) {
        // A large text never shares a message (it may take the bulk road):
        // what gathered before it leaves first.
        flush();
        if (self && document == life->current() && life->isOpen() && held.empty())
            sink(std::move(text), Kind::Push);
        else if (self && document == life->current() && life->isAllowed())
            keep(std::move(text), Kind::Push, document, 1);
        return;
    }
    batchDocument = document;
    for (const QString &now : batch.add(text.toString())) {
        sink(OutgoingText(now), Kind::Push);
        if (!self)
            return;
    }
}

void Outbox::endTurn()
{
    // First: a push made while the batch leaves opens the next turn.
    turnOpen = false;
    flush();
}

void Outbox::flush()
{
    if (batch.isEmpty())
        return;
    const quint64 count = quint64(batch.size());
    const QString text = batch.take();
    if (batchDocument != life->current() || !life->isAllowed())
        return;
    if (life->isOpen() && held.empty()) {
        sink(OutgoingText(text), Kind::Push);
        return;
    }
    keep(OutgoingText(text), Kind::Push, batchDocument, count);
    if (!life->isHeld())
        release();
}

void Outbox::countDropped(quint64 count)
{
    if (count)
        overflow(count);
}

void Outbox::overflow(quint64 count)
{
    dropped += count;
    if (noticePending)
        return;
    // One queued notice covers the turn: drops of 1 and then 3 from zero give a single
    // overflowed(4), as the total is read when it runs.
    noticePending = true;
    QMetaObject::invokeMethod(
        this, [this] {
            noticePending = false;
            Q_EMIT overflowed(dropped);
        },
        Qt::QueuedConnection);
}

void Outbox::release()
{
    // A receiver of the sink may post again, or change the access.
    if (releasing)
        return;
    releasing = true;
    const QPointer<Outbox> self(this);
    while (!held.empty() && life->isOpen()) {
        Held next = std::move(held.front());
        held.pop_front();
        heldBytes -= next.text.memoryBytes();
        if (next.document != life->current())
            continue;
        sink(std::move(next.text), next.kind);
        if (!self)
            return;
    }
    releasing = false;
    if (!life->isAllowed() && !life->isHeld()) {
        held.clear();
        heldBytes = 0;
    }
}

void Outbox::forget(quint64 document)
{
    // The next document's first push leaves at once, as any turn's first.
    if (batchDocument == document && !batch.isEmpty())
        batch.take();
    turnOpen = false;
    for (auto it = held.begin(); it != held.end();) {
        if (it->document == document) {
            heldBytes -= it->text.memoryBytes();
            it = held.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Kavri
