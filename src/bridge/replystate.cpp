// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/replystate.h"

namespace Kavri {

void ReplyState::stop()
{
    // Shared with listen(), so that a callback is either connected before the signal goes out or
    // finds waiting false and is posted directly: none is lost or run twice.
    QMutexLocker lock(&mutex);
    // The exchange lets only the first stop() past.
    if (!waiting.exchange(false, std::memory_order_acq_rel) || !notifier)
        return;
    // Every connection is queued: this only posts.
    Q_EMIT notifier->stopped();
    // Calls already posted still run; this only drops the connections.
    QObject::disconnect(notifier.get(), nullptr, nullptr, nullptr);
}

void ReplyState::listen(const QObject *context, std::function<void()> callback)
{
    if (!context || !callback)
        return;
    QMutexLocker lock(&mutex);
    if (waiting.load(std::memory_order_acquire)) {
        if (!notifier)
            notifier = std::make_unique<ReplyStopNotifier>();
        QObject::connect(notifier.get(), &ReplyStopNotifier::stopped, context, std::move(callback),
                         Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(const_cast<QObject *>(context), std::move(callback), Qt::QueuedConnection);
}

} // namespace Kavri
