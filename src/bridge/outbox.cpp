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
        sink(std::move(text), kind);
        return;
    }
    const std::size_t bytes = text.memoryBytes();
    if (held.size() >= MaxHeldTexts || heldBytes + bytes > MaxHeldBytes) {
        overflow(1);
        return;
    }
    held.push_back({std::move(text), kind, target});
    heldBytes += bytes;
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
