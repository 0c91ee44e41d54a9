// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_EVENTMODULE_P_H
#define KAVRI_EVENTMODULE_P_H

#include <kavri/eventmodule.h>

#include <QtCore/QPointer>

#include <atomic>
#include <list>
#include <memory>
#include <string>

namespace Kavri {

class WebEventDispatch;

// What pushes from other threads found no room for, told to the view once per turn.
class EventModuleLane
{
public:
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

    EventModule *const q;
    const std::string name;
    std::list<ShareEventModule *> shareModules;
    // Guarded: a module may outlive the view that registered it.
    QPointer<WebEventDispatch> dispatcher;
    std::shared_ptr<EventModuleLane> lane;
    // For a share: how many modules hold it; the last one deletes it.
    int holders = 0;
};

} // namespace Kavri

#endif // KAVRI_EVENTMODULE_P_H
