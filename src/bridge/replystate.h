// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_REPLYSTATE_H
#define KAVRI_REPLYSTATE_H

#include <QtCore/QMutex>
#include <QtCore/QObject>

#include <atomic>
#include <functional>
#include <memory>

namespace Kavri {

// Tells listeners, each on its context's thread, that the page stopped waiting.
class ReplyStopNotifier : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void stopped();
};

/*
 * Whether the page still waits for one deferred request, shared by the
 * reply and the dispatcher's registry of open requests. Any thread may ask
 * or listen; the dispatcher stops it on the GUI thread, once, when the
 * document goes or the page cancels the request.
 */
class ReplyState
{
public:
    bool isWaiting() const { return waiting.load(std::memory_order_acquire); }
    void stop();
    // callback runs on context's thread, queued, once the page stops
    // waiting (at once when it already has); never once context is gone.
    void listen(const QObject *context, std::function<void()> callback);

private:
    QMutex mutex;
    std::atomic<bool> waiting{true};
    // Made by the first listener: most replies have none, and a QObject for
    // every deferred request would be most of what one costs the host.
    std::unique_ptr<ReplyStopNotifier> notifier;
};

} // namespace Kavri

#endif // KAVRI_REPLYSTATE_H
