// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/deferredreply.h>

#include <kavri/commanderror.h>

#include "bridge/channeltext.h"
#include "bridge/failuretext.h"
#include "bridge/pushcourier.h"
#include "bridge/replyroute.h"
#include "bridge/replystate.h"
#include "bridge/sendbudget.h"
#include "bridge/webeventdispatch.h"

#include <QtCore/QThread>

namespace Kavri {

// Brings an answer that was put off, and the pushes sent before it, from whatever thread holds the
// reply to the dispatcher. A DeferredReply checks its ticket, then hands the message to its
// ReplyRoute, which calls the dispatcher directly on the dispatcher's own thread and goes through
// PushCourier from any other. The dispatcher pointer is what the threads share, read and cleared
// under the mutex; after cut(), replies and pushes end here silently. A reply is settled at most
// once: by an answer, a failure or its own destruction.
ReplyRoute::ReplyRoute(WebEventDispatch *dispatcher)
    : dispatcher(dispatcher)
{
}

// Has to run before the dispatcher is destroyed: deliver() and push() call thread() on the pointer
// while they hold this mutex.
void ReplyRoute::cut()
{
    QMutexLocker lock(&mutex);
    dispatcher = nullptr;
}

WebEventDispatch *ReplyRoute::target()
{
    QMutexLocker lock(&mutex);
    return dispatcher;
}

// A carried job keeps member as a bare pointer, so it must outlive the job; settle() is given only
// the literals "data" and "error".
void ReplyRoute::deliver(quint64 id, const char *member, nlohmann::json value, std::string code)
{
    QMutexLocker lock(&mutex);
    WebEventDispatch *target = dispatcher;
    if (!target)
        return;
    if (QThread::currentThread() == target->thread()) {
        // Only this thread destroys the dispatcher, so it stays valid unlocked.
        lock.unlock();
        target->settleDeferred(id, member, std::move(value), std::move(code));
        return;
    }
    // Released before the courier gets the job, because the job takes the same mutex in target().
    lock.unlock();
    // Behind the pushes this thread made before: they travel the same way.
    PushCourier::instance()->carry(
        [route = shared_from_this(), id, member, value = std::move(value), code = std::move(code)]() mutable {
            // Asked for again when the job runs: the dispatcher may have been cut off while the
            // job waited, and the pointer read above would dangle.
            if (WebEventDispatch *target = route->target())
                target->settleDeferred(id, member, std::move(value), std::move(code));
        });
}

void ReplyRoute::push(quint64 document, OutgoingText text)
{
    QMutexLocker lock(&mutex);
    WebEventDispatch *target = dispatcher;
    if (!target)
        return;
    if (QThread::currentThread() == target->thread()) {
        lock.unlock();
        target->pushToDocument(document, std::move(text));
        return;
    }
    lock.unlock();
    // Only a push from another thread needs room in the budget; without it the text is dropped and
    // counted. deliver() asks for none, so an answer is not lost this way.
    std::shared_ptr<void> room = SendBudget::take(text.memoryBytes());
    if (!room) {
        dropped.fetch_add(1);
        // One notice waiting at a time, however many pushes find no room.
        if (noticeWaiting.load() || noticeWaiting.exchange(true))
            return;
        PushCourier::instance()->carry([route = shared_from_this()] {
            // Cleared before the count is taken, so that a push dropped after the exchange below
            // sends a notice of its own. A drop between the two lines is counted here and may also
            // send a second notice, which then carries 0.
            route->noticeWaiting.store(false);
            const quint64 count = route->dropped.exchange(0);
            if (WebEventDispatch *target = route->target())
                target->countDropped(count);
        });
        return;
    }
    PushCourier::instance()->carry([route = shared_from_this(), document, text] {
        if (WebEventDispatch *target = route->target())
            target->pushToDocument(document, text);
    }, std::move(room));
}

} // namespace Kavri

DeferredReply::DeferredReply() noexcept = default;

DeferredReply::DeferredReply(std::unique_ptr<DeferredReplyPrivate> d) noexcept
    : d(std::move(d))
{
}

DeferredReply::DeferredReply(DeferredReply &&other) noexcept = default;

DeferredReply &DeferredReply::operator=(DeferredReply &&other) noexcept
{
    if (this != &other) {
        // The reply held until now moves into a local, whose destructor fails it as abandoned once
        // the new one is in place. Without the self check above, assigning a reply to itself would
        // abandon it.
        DeferredReply replaced(std::move(*this));
        d = std::move(other.d);
    }
    return *this;
}

DeferredReply::~DeferredReply()
{
    if (!d)
        return;
    // Building the JSON value and the strings can throw, and an exception that leaves a destructor
    // ends the program.
    try {
        settle("error", "request abandoned", ErrorCode::RequestAbandoned);
    } catch (...) {
        // Out of memory while failing a dropped reply: the page's own timeout remains.
    }
}

DeferredReply DeferredReply::take(nlohmann::json &envelope)
{
    return RequestRouter::takeReply(envelope);
}

bool DeferredReply::isPending() const noexcept
{
    return bool(d);
}

// Narrower than isPending(): the reply may still be held here although nobody waits for it any
// more.
bool DeferredReply::isWaiting() const noexcept
{
    return d && d->ticket.state->isWaiting();
}

// On an empty reply the callback is discarded and never called.
void DeferredReply::whenNotWaiting(const QObject *context, std::function<void()> callback)
{
    if (d)
        d->ticket.state->listen(context, std::move(callback));
}

// Leaves the reply pending, so several events may go out before answer() or fail().
void DeferredReply::send(const std::string &eventName)
{
    if (d && d->ticket.state->isWaiting())
        d->route->push(d->ticket.document, Kavri::writePushText(eventName, nullptr, d->module));
}

void DeferredReply::send(const std::string &eventName, const nlohmann::json &data)
{
    if (d && d->ticket.state->isWaiting())
        d->route->push(d->ticket.document, Kavri::writePushText(eventName, &data, d->module));
}

void DeferredReply::answer(const nlohmann::json &data)
{
    if (d)
        settle("data", data);
}

void DeferredReply::fail(const nlohmann::json &error)
{
    // A null error is replaced by a text, so that the page gets a reason.
    if (d)
        settle("error", error.is_null() ? nlohmann::json("request failed") : error);
}

void DeferredReply::fail(const CommandError &error)
{
    if (d)
        settle("error", error.message(), error.code());
}

// Callers check d first, since the ticket is read below without a test.
void DeferredReply::settle(const char *member, nlohmann::json value, std::string code)
{
    // Taken out first: whatever happens next, the reply is no longer pending.
    const std::unique_ptr<DeferredReplyPrivate> settled = std::move(d);
    // Nobody waits: the answer would go nowhere, so it costs nothing.
    if (!settled->ticket.state->isWaiting())
        return;
    settled->route->deliver(settled->ticket.id, member, std::move(value), std::move(code));
}
