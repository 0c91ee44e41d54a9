// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_REPLYROUTE_H
#define KAVRI_REPLYROUTE_H

#include "bridge/outgoingtext.h"
#include "bridge/replyregistry.h"

#include <nlohmann/json.hpp>

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <atomic>
#include <memory>
#include <string>

namespace Kavri {

class WebEventDispatch;

// The way from deferred replies back to the dispatcher that handed them out,
// shared by all of them. The dispatcher cuts it first thing when it dies, so
// an answer given later, on any thread, finds nothing instead of a dangling
// pointer. From other threads answers and pushes go through the push
// courier, in the order each thread gave them.
class ReplyRoute : public std::enable_shared_from_this<ReplyRoute>
{
public:
    explicit ReplyRoute(WebEventDispatch *dispatcher);

    void cut();
    // Settles request id on the dispatcher's thread: at once when called
    // there, otherwise queued behind what this thread posted before. A
    // failure's code, when not empty, goes beside its "error".
    void deliver(quint64 id, const char *member, nlohmann::json value, std::string code);
    // Pushes text to document only, the same way.
    void push(quint64 document, OutgoingText text);

private:
    // The dispatcher, or null once it is gone; read on its thread.
    WebEventDispatch *target();

    QMutex mutex;
    WebEventDispatch *dispatcher;
    // Pushes from threads that found no room, not yet counted by the dispatcher.
    std::atomic<quint64> dropped{0};
    std::atomic<bool> noticeWaiting{false};
};

class DeferredReplyPrivate
{
public:
    std::shared_ptr<ReplyRoute> route;
    ReplyRegistry::Ticket ticket;
    // The module that took the reply, which its pushes come from.
    std::string module;
};

} // namespace Kavri

#endif // KAVRI_REPLYROUTE_H
