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
}

EventModule::EventModule(std::string name)
    : QObject(nullptr)
    , d(std::make_unique<EventModulePrivate>(this, std::move(name)))
{
}

EventModule::~EventModule()
{
    // The modules that consulted this one do so no longer.
    for (const EventModulePrivate::Attachment &attachment : d->holders)
        EventModulePrivate::of(attachment.holder)->shareModules.remove(this);
    d->holders.clear();
    d->held.store(false);
    // Its views forget it as it is destroyed (QObject::destroyed).
    d->views.clear();
    // Each attachment to a share ends, first to last; a share listed twice
    // is detached twice. Ending one may delete a share, and that one's own
    // shares with it, among them any still ahead in this list.
    const std::vector<QPointer<EventModule>> shares(d->shareModules.begin(), d->shareModules.end());
    d->shareModules.clear();
    for (const QPointer<EventModule> &share : shares) {
        if (share)
            EventModulePrivate::detach(this, share.data());
    }
}

std::string EventModule::getName() const
{
    return d->name;
}

void EventModule::addShareEventModule(ShareEventModule *shareModule)
{
    addShareEventModule(shareModule, Ownership::ViewOwns);
}

void EventModule::addShareEventModule(EventModule *share, Ownership ownership)
{
    if (!EventModulePrivate::attach(this, share, ownership))
        qWarning("Kavri: a share that is null, the module itself or one consulting it already is not attached");
}

bool EventModule::onMessage(const std::string &eventName, json &parameter)
{
    if (d->shareModules.empty())
        return false;
    // A share may run host code that destroys this module, a share, or
    // attaches more: the walk is over the shares as the request found them,
    // skipping those gone, and ends when this module is.
    const QPointer<EventModule> self(this);
    const std::vector<QPointer<EventModule>> shares(d->shareModules.begin(), d->shareModules.end());
    for (const QPointer<EventModule> &share : shares) {
        if (!share)
            continue;
        if (share->onMessage(eventName, parameter))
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

void EventModulePrivate::registerOn(EventModule *module, WebEventDispatch *view, Ownership ownership)
{
    std::vector<Registration> &on = of(module)->views;
    // Kept in the order of registration, the latest last: send() follows it.
    on.erase(std::remove_if(on.begin(), on.end(), [view](const Registration &r) { return !r.view || r.view == view; }),
             on.end());
    on.push_back({view, ownership});
}

void EventModulePrivate::releaseFrom(EventModule *module, WebEventDispatch *view)
{
    std::vector<Registration> &on = of(module)->views;
    const auto found = std::find_if(on.begin(), on.end(), [view](const Registration &r) { return r.view == view; });
    if (found == on.end())
        return;
    const Ownership ownership = found->ownership;
    on.erase(found);
    deleteIfUnowned(module, ownership);
}

bool EventModulePrivate::attach(EventModule *holder, EventModule *share, Ownership ownership)
{
    if (!holder || !share || share == holder || of(share)->consults(holder))
        return false;
    of(holder)->shareModules.push_back(share);
    EventModulePrivate *shared = of(share);
    shared->holders.push_back({holder, ownership});
    shared->held.store(true);
    return true;
}

void EventModulePrivate::detach(EventModule *holder, EventModule *share)
{
    EventModulePrivate *shared = of(share);
    const auto found = std::find_if(shared->holders.begin(), shared->holders.end(),
                                    [holder](const Attachment &a) { return a.holder == holder; });
    if (found == shared->holders.end())
        return;
    const Ownership ownership = found->ownership;
    shared->holders.erase(found);
    shared->held.store(!shared->holders.empty());
    deleteIfUnowned(share, ownership);
}

void EventModulePrivate::deleteIfUnowned(EventModule *module, Ownership released)
{
    // What the host owns, only the host deletes.
    if (released != Ownership::ViewOwns)
        return;
    const EventModulePrivate *p = of(module);
    for (const Registration &registration : p->views) {
        if (registration.view && registration.ownership == Ownership::ViewOwns)
            return;
    }
    for (const Attachment &attachment : p->holders) {
        if (attachment.ownership == Ownership::ViewOwns)
            return;
    }
    delete module;
}

bool EventModulePrivate::consults(const EventModule *module) const
{
    // Depth first, each share once: shares shared among shares are not walked again.
    std::vector<const EventModulePrivate *> seen{this};
    std::vector<const EventModulePrivate *> pending{this};
    while (!pending.empty()) {
        const EventModulePrivate *next = pending.back();
        pending.pop_back();
        for (EventModule *share : next->shareModules) {
            if (share == module)
                return true;
            const EventModulePrivate *p = of(share);
            if (std::find(seen.begin(), seen.end(), p) == seen.end()) {
                seen.push_back(p);
                pending.push_back(p);
            }
        }
    }
    return false;
}

void EventModulePrivate::collectTargets(std::vector<Target> &found, std::vector<const EventModulePrivate *> &visited) const
{
    if (std::find(visited.begin(), visited.end(), this) != visited.end())
        return;
    visited.push_back(this);
    if (WebEventDispatch *view = latestView()) {
        const bool known = std::any_of(found.begin(), found.end(),
                                       [&](const Target &t) { return t.view == view && t.moduleName == name; });
        if (!known)
            found.push_back({view, name});
    }
    for (const Attachment &attachment : holders)
        of(attachment.holder)->collectTargets(found, visited);
}

std::vector<EventModulePrivate::Target> EventModulePrivate::targets() const
{
    std::vector<Target> found;
    std::vector<const EventModulePrivate *> visited;
    collectTargets(found, visited);
    return found;
}

void EventModulePrivate::pushTo(const std::vector<Target> &targets, const std::string &eventName, const json *data)
{
    // Every text is written before the first is sent: one that cannot be
    // written throws before any page has had the push.
    std::vector<QString> texts;
    texts.reserve(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        std::size_t same = 0;
        while (same < i && targets[same].moduleName != targets[i].moduleName)
            ++same;
        texts.push_back(same < i ? texts[same] : writePushText(eventName, data, targets[i].moduleName));
    }
    // A push may run host code that destroys a view: each is looked up again.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (WebEventDispatch *view = targets[i].view.data())
            view->pushToPage(texts[i]);
    }
}

WebEventDispatch *EventModulePrivate::latestView() const
{
    for (auto registration = views.rbegin(); registration != views.rend(); ++registration) {
        if (WebEventDispatch *view = registration->view.data())
            return view;
    }
    return nullptr;
}

void EventModulePrivate::pushToViews(const QString &text)
{
    if (WebEventDispatch *view = latestView())
        view->pushToPage(text);
}

void EventModulePrivate::sentToWeb(const std::string &eventName, const json *data)
{
    if (QThread::currentThread() != q->thread()) {
        // Written on the calling thread, which also gets any exception; sent
        // from ours behind what that thread posted before.
        const QString text = writePushText(eventName, data, name);
        std::shared_ptr<void> room = SendBudget::take(sizeOf(text));
        if (!room) {
            droppedFromThread();
            return;
        }
        if (!held.load()) {
            QMetaObject::invokeMethod(q, [this, text, room] { pushToViews(text); }, Qt::QueuedConnection);
            return;
        }
        // Its holders, and with them the names it pushes as, are ours to read.
        QMetaObject::invokeMethod(
            q, [this, eventName, copy = data ? std::make_shared<json>(*data) : nullptr, room] {
                pushTo(targets(), eventName, copy.get());
            },
            Qt::QueuedConnection);
        return;
    }
    if (holders.empty()) {
        // Not registered, or its views are gone: there is no page to push to.
        if (views.empty())
            return;
        pushToViews(writePushText(eventName, data, name));
        return;
    }
    pushTo(targets(), eventName, data);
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
            // Each page that would have had the pushes counts them.
            for (const Target &target : targets()) {
                if (WebEventDispatch *view = target.view.data())
                    view->countDropped(count);
            }
        },
        Qt::QueuedConnection);
}

} // namespace Kavri
