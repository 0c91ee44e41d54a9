// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_PUSHCOURIER_H
#define KAVRI_PUSHCOURIER_H

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>

#include <atomic>
#include <functional>
#include <memory>

namespace Kavri {

/*
 * Carries what other threads hand to the application's thread (pushes made
 * on them, and the count of those that found no room) without Qt's
 * posted-event queue per item. Senders add to one lock-free list; the
 * application's thread takes the whole list with one atomic exchange, so it
 * never waits on a lock the senders hold, and one posted event wakes it
 * however many items wait. Items run in the order they were added, in
 * slices of PushPace::SliceMs; while more wait, the courier rests between
 * slices, with the event loop running, as long as PushPace says: threads
 * pushing flat out on a machine whose processors they fill cannot take the
 * GUI thread's place with the scheduler, and its timers and input stay as
 * prompt as when those threads push nothing.
 *
 * An item for a module that has gone finds that out when it runs, so that
 * deleting a module costs nothing whatever waits for it.
 */
class PushCourier : public QObject
{
public:
    using Item = std::function<void()>;

    // The courier of the application's thread.
    static PushCourier *instance();

    // Any thread; item runs on the courier's thread, and room is given
    // back as soon as it has.
    void carry(Item item, std::shared_ptr<void> room = {});

    bool event(QEvent *event) override;

private:
    struct Node
    {
        Node *next;
        Item item;
        std::shared_ptr<void> room;
    };

    PushCourier() = default;
    void deliver();
    // Destroys what was delivered, on a sender's thread.
    void reclaim();

    std::atomic<Node *> incoming{nullptr};
    // Delivered, to be destroyed by the next sender: what an item holds was
    // made on its sender's thread, and freeing it here would make the GUI
    // thread wait on the allocator locks of threads pushing flat out.
    std::atomic<Node *> delivered{nullptr};
    std::atomic<bool> woken{false};
    // The courier's thread only: taken, not yet run, oldest first.
    Node *first = nullptr;
    Node *last = nullptr;
    // Between two slices: wakes wait for the rest's end.
    bool resting = false;
    int restMs = 1;
};

} // namespace Kavri

#endif // KAVRI_PUSHCOURIER_H
