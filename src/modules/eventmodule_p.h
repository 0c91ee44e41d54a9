// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_EVENTMODULE_P_H
#define KAVRI_EVENTMODULE_P_H

#include <kavri/eventmodule.h>

#include <QtCore/QPointer>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Kavri {

class WebEventDispatch;

class EventModulePrivate;

// What pushes from other threads carry to the module: whether it is still
// there, and what found no room, told to the view once per turn.
class EventModuleLane
{
public:
    // Read and written on the module's thread only; null once it is gone.
    EventModulePrivate *owner = nullptr;
    std::atomic<quint64> dropped{0};
    std::atomic<bool> noticePosted{false};
};

class EventModulePrivate
{
public:
    EventModulePrivate(EventModule *module, std::string name);

    static EventModulePrivate *of(EventModule *module) { return module->d.get(); }

    // The push envelope is written straight from its parts: data is not copied.
    void sentToWeb(const std::string &eventName, const json *data);
    void broadcastToWeb(const std::string &eventName, const json *data);
    void droppedFromThread();
    // Runs item on the module's thread, behind what this thread sent before;
    // room, the push's share of the budget, is given back once it has.
    void carry(std::function<void()> item, std::shared_ptr<void> room = {});
    // Sends text, written for module moduleName, to that module's page, or
    // for a share to the pages of the modules holding it, each as its holder.
    void pushToPages(const std::string &eventName, const json *data);

    EventModule *const q;
    const std::string name;
    std::list<ShareEventModule *> shareModules;
    // Guarded: a module may outlive the view that registered it.
    QPointer<WebEventDispatch> dispatcher;
    std::shared_ptr<EventModuleLane> lane;
    // For a share: the modules that hold it, once per attachment; the last
    // one to go deletes it. Its pushes reach their pages.
    std::vector<EventModule *> holders;
};

} // namespace Kavri

#endif // KAVRI_EVENTMODULE_P_H
