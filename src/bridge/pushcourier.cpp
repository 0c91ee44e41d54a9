// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/pushcourier.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <memory>

namespace Kavri {

namespace {

const QEvent::Type Wake = QEvent::Type(QEvent::registerEventType());

} // namespace

PushCourier *PushCourier::instance()
{
    // Never destroyed: threads may still hand it items while the process ends.
    static PushCourier *const courier = [] {
        auto *made = new PushCourier;
        if (QCoreApplication *app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return courier;
}

void PushCourier::carry(Item item)
{
    Node *node = new Node{incoming.load(std::memory_order_relaxed), std::move(item)};
    while (!incoming.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
    }
    // One wake in the queue at a time: the courier's thread takes everything there is.
    if (!woken.exchange(true, std::memory_order_acq_rel))
        QCoreApplication::postEvent(this, new QEvent(Wake));
}

bool PushCourier::event(QEvent *event)
{
    if (event->type() != Wake)
        return QObject::event(event);
    if (!resting)
        deliver();
    return true;
}

void PushCourier::deliver()
{
    // Before the exchange: an item added after it posts the next wake.
    woken.store(false, std::memory_order_release);
    Node *taken = incoming.exchange(nullptr, std::memory_order_acquire);
    // Newest first as taken: reversed, then behind what is still to run.
    Node *reversed = nullptr;
    Node *tail = taken;
    while (taken) {
        Node *next = taken->next;
        taken->next = reversed;
        reversed = taken;
        taken = next;
    }
    if (reversed) {
        if (last)
            last->next = reversed;
        else
            first = reversed;
        last = tail;
    }
    QElapsedTimer slice;
    slice.start();
    int run = 0;
    // Each item is unlinked before it runs: an item's receiver may spin an
    // event loop that delivers the next wake here again.
    while (first) {
        const std::unique_ptr<Node> node(first);
        first = node->next;
        if (!first)
            last = nullptr;
        node->item();
        if (++run % 64 == 0 && first && slice.elapsed() >= SliceMs) {
            // Senders post no wake meanwhile: the rest's end takes what they add.
            woken.store(true, std::memory_order_release);
            resting = true;
            QTimer::singleShot(SliceMs, this, [this] {
                resting = false;
                deliver();
            });
            return;
        }
    }
}

} // namespace Kavri
