// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/eventmodule.h>

#include "modules/eventmodule_p.h"
#include "bridge/channeltext.h"
#include "bridge/requestrouter.h"
#include "bridge/sendbudget.h"
#include "bridge/webeventdispatch.h"

#include <QtCore/QThread>

#include <algorithm>

namespace Kavri {

namespace {

std::size_t sizeOf(const OutgoingText &text)
{
    return text.memoryBytes();
}

} // namespace

EventModulePrivate::EventModulePrivate(EventModule *module, std::string name)
    : q(module)
    , name(std::move(name))
    , lane(std::make_shared<EventModuleLane>())
{
}

EventModule::EventModule(std::string name)
    : QObject(nullptr)
    , d(std::make_unique<EventModulePrivate>(this, std::move(name)))
{
}

EventModule::~EventModule()
{
    // A share listed twice is detached twice; the last detach deletes it.
    for (ShareEventModule *share : d->shareModules)
        share->detach(this);
    d->shareModules.clear();
}

std::string EventModule::getName() const
{
    return d->name;
}

void EventModule::addShareEventModule(ShareEventModule *shareModule)
{
    shareModule->d->holders.push_back(this);
    d->shareModules.push_back(shareModule);
}

bool EventModule::onMessage(const std::string &eventName, json &parameter)
{
    // A share may run a nested event loop in which this module, and with it
    // the list and the shares after this one, is destroyed. The list itself
    // only grows while the module lives, so its iterators stay valid.
    const QPointer<EventModule> self(this);
    for (auto it = d->shareModules.begin(); it != d->shareModules.end(); ++it) {
        if ((*it)->onMessage(eventName, parameter))
            return true;
        if (!self)
            return false;
    }
    return false;
}

void EventModule::contextMenu(const json &, QMenu *)
{
}

QUrl EventModule::callerOrigin()
{
    return RequestRouter::callerOrigin();
}

void EventModule::send(const std::string &eventName)
{
    d->sentToWeb(eventName, nullptr);
}

void EventModule::send(const std::string &eventName, const json &data)
{
    d->sentToWeb(eventName, &data);
}

void EventModule::broadcast(const std::string &eventName)
{
    d->broadcastToWeb(eventName, nullptr);
}

void EventModule::broadcast(const std::string &eventName, const json &data)
{
    d->broadcastToWeb(eventName, &data);
}

void EventModulePrivate::sentToWeb(const std::string &eventName, const json *data)
{
    // A share's pages are those of its holders, which only our thread may walk.
    if (!holders.empty() && QThread::currentThread() != q->thread()) {
        const OutgoingText measure = writePushText(eventName, data, name);
        std::shared_ptr<void> room = SendBudget::take(sizeOf(measure));
        if (!room) {
            droppedFromThread();
            return;
        }
        QMetaObject::invokeMethod(
            q, [this, eventName, copy = data ? std::make_shared<json>(*data) : nullptr, room] {
                pushToPages(eventName, copy.get());
            },
            Qt::QueuedConnection);
        return;
    }
    if (!holders.empty()) {
        pushToPages(eventName, data);
        return;
    }
    if (QThread::currentThread() != q->thread()) {
        // Written on the calling thread, which also gets any exception; sent
        // from ours behind what that thread posted before.
        OutgoingText text = writePushText(eventName, data, name);
        std::shared_ptr<void> room = SendBudget::take(sizeOf(text));
        if (!room) {
            droppedFromThread();
            return;
        }
        QMetaObject::invokeMethod(
            q, [this, text = std::move(text), room]() mutable {
                if (WebEventDispatch *target = dispatcher.data())
                    target->pushToPage(std::move(text));
            },
            Qt::QueuedConnection);
        return;
    }
    // Not registered, or its view is gone: there is no page to push to.
    WebEventDispatch *target = dispatcher.data();
    if (!target)
        return;
    target->pushToPage(writePushText(eventName, data, name));
}

void EventModulePrivate::pushToPages(const std::string &eventName, const json *data)
{
    if (WebEventDispatch *target = dispatcher.data())
        target->pushToPage(writePushText(eventName, data, name));
    // A module holding the share twice still gets each push once. Holders
    // are looked up by pointer first: a push may run host code that detaches.
    std::vector<QPointer<EventModule>> reached;
    for (EventModule *holder : holders) {
        if (std::find(reached.begin(), reached.end(), holder) == reached.end())
            reached.emplace_back(holder);
    }
    for (const QPointer<EventModule> &holder : reached) {
        if (!holder)
            continue;
        EventModulePrivate *held = of(holder.data());
        if (WebEventDispatch *target = held->dispatcher.data())
            target->pushToPage(writePushText(eventName, data, held->name));
    }
}

void EventModulePrivate::broadcastToWeb(const std::string &eventName, const json *data)
{
    const OutgoingText text = writePushText(eventName, data, "*");
    if (QThread::currentThread() != q->thread()) {
        std::shared_ptr<void> room = SendBudget::take(sizeOf(text));
        if (!room) {
            droppedFromThread();
            return;
        }
        QMetaObject::invokeMethod(q, [text, room] { WebEventDispatch::emitToAll(text); }, Qt::QueuedConnection);
        return;
    }
    WebEventDispatch::emitToAll(text);
}

void EventModulePrivate::droppedFromThread()
{
    lane->dropped.fetch_add(1, std::memory_order_relaxed);
    // One notice in the queue at a time, however many pushes find no room.
    if (lane->noticePosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        q, [this] {
            lane->noticePosted.store(false);
            const quint64 count = lane->dropped.exchange(0);
            if (WebEventDispatch *target = dispatcher.data())
                target->countDropped(count);
        },
        Qt::QueuedConnection);
}

} // namespace Kavri
