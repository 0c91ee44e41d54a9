// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_EVENTMODULE_P_H
#define KAVRI_EVENTMODULE_P_H

#include <kavri/eventmodule.h>
#include <kavri/ownership.h>

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Kavri {

class WebEventDispatch;

// What pushes from other threads found no room for, told to the views once per turn.
class EventModuleLane
{
public:
    std::atomic<quint64> dropped{0};
    std::atomic<bool> noticePosted{false};
};

/*
 * Everything a module is, whatever form the host gives it (a class of its
 * own, a SignalEventModule, a share): its name, the views it is registered
 * on, the modules that consult it and the ones it consults, and who owns
 * it. A module belongs to the host, or to the views and modules that hold
 * it with Ownership::ViewOwns: then the last of them to let it go deletes
 * it. The module never deletes itself. All of it lives on the GUI thread
 * except what send() and broadcast() read from other threads: the name,
 * the lane and whether any module holds it.
 */
class EventModulePrivate
{
public:
    EventModulePrivate(EventModule *module, std::string name);

    static EventModulePrivate *of(EventModule *module) { return module->d.get(); }

    // Files module as registered on view (again: with this ownership now).
    static void registerOn(EventModule *module, WebEventDispatch *view, Ownership ownership);
    // Ends module's registration on view; deletes it when that was its last owner.
    static void releaseFrom(EventModule *module, WebEventDispatch *view);
    // False, and nothing attached, for null, itself, or a share that consults
    // holder already (directly or through its shares): requests would go round forever.
    static bool attach(EventModule *holder, EventModule *share, Ownership ownership);

    // The push envelope is written straight from its parts: data is not copied.
    void sentToWeb(const std::string &eventName, const json *data);
    void broadcastToWeb(const std::string &eventName, const json *data);
    void droppedFromThread();

    struct Registration
    {
        QPointer<WebEventDispatch> view;
        Ownership ownership;
    };
    struct Attachment
    {
        EventModule *holder;
        Ownership ownership;
    };
    // A page a push reaches, and the module it comes from there.
    struct Target
    {
        QPointer<WebEventDispatch> view;
        std::string moduleName;
    };

    EventModule *const q;
    const std::string name;
    // The shares consulted for requests this module declines, in order; one may stand twice.
    std::list<EventModule *> shareModules;
    // The views this module is registered on, each once, the latest registration last.
    std::vector<Registration> views;
    // The modules consulting this one, once per attachment.
    std::vector<Attachment> holders;
    // Whether holders is empty, for send() on other threads; a push racing
    // an attachment reaches the pages as they were just before or after it.
    std::atomic<bool> held{false};
    std::shared_ptr<EventModuleLane> lane;

    // Deletes module when neither a view nor a module owns it any longer;
    // released says how the hold that just ended owned it.
    static void deleteIfUnowned(EventModule *module, Ownership released);
    // Ends one attachment of share to holder (the first of them).
    static void detach(EventModule *holder, EventModule *share);
    bool consults(const EventModule *module) const;
    // The pages this module's pushes reach: its latest view under its name,
    // and for a share those its holders' pushes reach, once each.
    void collectTargets(std::vector<Target> &targets, std::vector<const EventModulePrivate *> &visited) const;
    std::vector<Target> targets() const;
    // Sends to each target, writing the text once for each name.
    static void pushTo(const std::vector<Target> &targets, const std::string &eventName, const json *data);
    // Requests reach the module from every view it is on; its own pushes go
    // to the page of the one it was registered on last that is still alive.
    WebEventDispatch *latestView() const;
    // Sends text, written under this module's name, to that view's page.
    void pushToViews(const QString &text);
};

} // namespace Kavri

#endif // KAVRI_EVENTMODULE_P_H
