// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/pushcourier.h"

#include "bridge/pushpace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QThread>
#include <QtCore/QTimer>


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

void PushCourier::carry(Item item, std::shared_ptr<void> room)
{
    if (delivered.load(std::memory_order_relaxed))
        reclaim();
    Node *node = new Node{incoming.load(std::memory_order_relaxed), std::move(item), std::move(room)};
    // Ordered with the courier's store to woken and its look at the list, so
    // that either it finds this node or this sender sees it idle.
    while (!incoming.compare_exchange_weak(node->next, node)) {
    }
    // One wake in the queue at a time: the courier's thread takes everything
    // there is. Read first, so that busy senders share the flag's cache line.
    if (!woken.load() && !woken.exchange(true))
        QCoreApplication::postEvent(this, new QEvent(Wake));
}

void PushCourier::reclaim()
{
    Node *node = delivered.exchange(nullptr, std::memory_order_acquire);
    while (node) {
        Node *next = node->next;
        delete node;
        node = next;
    }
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
    Node *taken = incoming.exchange(nullptr, std::memory_order_acquire);
    if (!taken && !first) {
        // Nothing came during the rest: from now on a sender's wake brings us
        // back. Looked at once more, for one that added before the store and
        // so posted none.
        woken.store(false);
        taken = incoming.exchange(nullptr);
        if (!taken) {
            // The senders are quiet, and what they left is ours to destroy.
            reclaim();
            return;
        }
        // Busy again: the wake that sender may have posted finds us resting.
        woken.store(true);
    }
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
    // event loop that delivers here again.
    while (first && !(++run % 16 == 0 && slice.elapsed() >= PushPace::SliceMs)) {
        Node *node = first;
        first = node->next;
        if (!first)
            last = nullptr;
        // Handed back once its item has run, also when a receiver throws.
        struct Done
        {
            PushCourier *courier;
            Node *node;
            ~Done()
            {
                node->room.reset();
                node->next = courier->delivered.load(std::memory_order_relaxed);
                while (!courier->delivered.compare_exchange_weak(node->next, node, std::memory_order_release,
                                                                 std::memory_order_relaxed)) {
                }
            }
        } done{this, node};
        node->item();
    }
    // While busy the senders post no wakes (whose queue's lock a sender the
    // scheduler stopped could hold): the rest's end takes what they add.
    resting = true;
    QElapsedTimer rest;
    rest.start();
    QTimer::singleShot(restMs, Qt::PreciseTimer, this, [this, rest] {
        resting = false;
        restMs = PushPace::nextRest(restMs, rest.elapsed());
        deliver();
    });
}

} // namespace Kavri
