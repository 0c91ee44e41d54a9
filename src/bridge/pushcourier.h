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
 * slices of at most SliceMs; while more wait, the courier rests as long
 * between slices, with the event loop running. Threads pushing flat out so
 * keep the GUI thread half idle: the scheduler still treats it as the
 * thread that mostly waits, and its timers and input are as prompt as
 * when those threads push nothing.
 *
 * An item for a module that has gone finds that out when it runs, so that
 * deleting a module costs nothing whatever waits for it.
 */
class PushCourier : public QObject
{
public:
    using Item = std::function<void()>;

    static constexpr int SliceMs = 2;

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
    // Between two slices: wakes wait for the rest's end.
    bool resting = false;
};

} // namespace Kavri

#endif // KAVRI_PUSHCOURIER_H
