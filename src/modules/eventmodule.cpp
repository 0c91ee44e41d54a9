// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/eventmodule.h>

#include "modules/eventmodule_p.h"
#include "bridge/channeltext.h"
#include "bridge/pushcourier.h"
#include "bridge/requestrouter.h"
#include "bridge/sendbudget.h"
#include "bridge/webeventdispatch.h"

#include <QtCore/QThread>

#include <algorithm>

namespace Kavri {

namespace {

std::size_t sizeOf(const QString &text)
{
    return std::size_t(text.size()) * sizeof(QChar) + 64;
}

} // namespace

EventModulePrivate::EventModulePrivate(EventModule *module, std::string name)
    : q(module)
    , name(std::move(name))
    , lane(std::make_shared<EventModuleLane>())
{
    lane->owner = this;
}

EventModule::EventModule(std::string name)
    : QObject(nullptr)
    , d(std::make_unique<EventModulePrivate>(this, std::move(name)))
{
}

EventModule::~EventModule()
{
    // What other threads sent it and still waits is dropped where it waits.
    d->lane->owner = nullptr;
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
    if (QThread::currentThread() != q->thread()) {
        // A share's pages are those of its holders, which only our thread may
        // walk: the text is written there, for each of them.
        if (!holders.empty()) {
            const QString measure = writePushText(eventName, data, name);
            std::shared_ptr<void> room = SendBudget::take(sizeOf(measure));
            if (!room) {
                droppedFromThread();
                return;
            }
            carry([lane = lane, eventName, copy = data ? std::make_shared<json>(*data) : nullptr] {
                if (EventModulePrivate *owner = lane->owner)
                    owner->pushToPages(eventName, copy.get());
            }, std::move(room));
            return;
        }
        // Written on the calling thread, which also gets any exception; sent
        // from ours behind what that thread sent before.
        const QString text = writePushText(eventName, data, name);
        std::shared_ptr<void> room = SendBudget::take(sizeOf(text));
        if (!room) {
            droppedFromThread();
            return;
        }
        carry([lane = lane, text] {
            if (EventModulePrivate *owner = lane->owner) {
                if (WebEventDispatch *target = owner->dispatcher.data())
                    target->pushToPage(text);
            }
        }, std::move(room));
        return;
    }
    if (!holders.empty()) {
        pushToPages(eventName, data);
        return;
    }
    // Not registered, or its view is gone: there is no page to push to.
    WebEventDispatch *target = dispatcher.data();
    if (!target)
        return;
    target->pushToPage(writePushText(eventName, data, name));
}

void EventModulePrivate::carry(std::function<void()> item, std::shared_ptr<void> room)
{
    PushCourier *courier = PushCourier::instance();
    // A module moved to a thread of its own is reached through Qt's queue.
    if (q->thread() == courier->thread())
        courier->carry(std::move(item), std::move(room));
    else
        QMetaObject::invokeMethod(q, [item = std::move(item), room = std::move(room)] { item(); }, Qt::QueuedConnection);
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
    const QString text = writePushText(eventName, data, "*");
    if (QThread::currentThread() != q->thread()) {
        std::shared_ptr<void> room = SendBudget::take(sizeOf(text));
        if (!room) {
            droppedFromThread();
            return;
        }
        carry([lane = lane, text] {
            if (lane->owner)
                WebEventDispatch::emitToAll(text);
        }, std::move(room));
        return;
    }
    WebEventDispatch::emitToAll(text);
}

void EventModulePrivate::droppedFromThread()
{
    lane->dropped.fetch_add(1);
    // One notice waiting at a time, however many pushes find no room.
    if (lane->noticePosted.load() || lane->noticePosted.exchange(true))
        return;
    carry([lane = lane] {
        lane->noticePosted.store(false);
        const quint64 count = lane->dropped.exchange(0);
        if (EventModulePrivate *owner = lane->owner) {
            if (WebEventDispatch *target = owner->dispatcher.data())
                target->countDropped(count);
        }
    });
}

} // namespace Kavri
