// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_PUSHCOURIER_H
#define KAVRI_PUSHCOURIER_H

#include <QtCore/QObject>

#include <atomic>
#include <functional>

namespace Kavri {

/*
 * Carries what other threads hand to the application's thread (pushes made
 * on them, and the count of those that found no room) without Qt's
 * posted-event queue per item. Senders add to one lock-free list; the
 * application's thread takes the whole list with one atomic exchange, so it
 * never waits on a lock the senders hold, and one posted event wakes it
 * however many items wait. Items run in the order they were added, in
 * slices of at most SliceMs, with the event loop running between slices:
 * threads pushing flat out cannot take the event loop.
 *
 * An item for a module that has gone finds that out when it runs, so that
 * deleting a module costs nothing whatever waits for it.
 */
class PushCourier : public QObject
{
public:
    using Item = std::function<void()>;

    static constexpr int SliceMs = 4;

    // The courier of the application's thread.
    static PushCourier *instance();

    // Any thread; item runs on the courier's thread.
    void carry(Item item);

    bool event(QEvent *event) override;

private:
    struct Node
    {
        Node *next;
        Item item;
    };

    PushCourier() = default;
    void deliver();

    std::atomic<Node *> incoming{nullptr};
    std::atomic<bool> woken{false};
    // The courier's thread only: taken, not yet run, oldest first.
    Node *first = nullptr;
    Node *last = nullptr;
};

} // namespace Kavri

#endif // KAVRI_PUSHCOURIER_H
