// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/moduleregistry.h"

#include <kavri/eventmodule.h>

#include "bridge/webeventdispatch.h"
#include "modules/eventmodule_p.h"

#include <QtCore/QPointer>

namespace Kavri {

ModuleRegistry::ModuleRegistry(WebEventDispatch *view)
    : view(view)
{
}

void ModuleRegistry::releaseAll()
{
    // Taken out first: an owned module's destructor may reach back into us.
    auto table = std::move(entries);
    entries.clear();
    names.clear();
    // Letting one module go may destroy another one (a share that it
    // holds, or whatever its destructor deletes): guarded, nothing goes twice.
    std::vector<QPointer<EventModule>> filed;
    for (auto &item : table) {
        QObject::disconnect(item.second.watch);
        if (item.second.module)
            filed.emplace_back(item.second.module);
    }
    table.clear();
    for (const QPointer<EventModule> &module : filed) {
        if (module)
            EventModulePrivate::releaseFrom(module.data(), view);
    }
}

bool ModuleRegistry::add(EventModule *module, Ownership ownership, const std::vector<QUrl> &origins)
{
    if (!module)
        return false;
    QObject *object = module;
    const std::string key = module->getName();
    Entry &entry = entries[key];
    if (entry.module != module) {
        EventModule *previous = entry.module;
        QObject::disconnect(entry.watch);
        if (entry.identity)
            names.erase(entry.identity);
        entry = Entry();
        if (previous) {
            // Letting the old module go may destroy the new one (a share it holds).
            const QPointer<EventModule> incoming(module);
            EventModulePrivate::releaseFrom(previous, view);
            if (!incoming)
                return false;
        }

        // Looked up again: the old module's destructor may have changed the table.
        Entry &fresh = entries[key];
        fresh.module = module;
        fresh.identity = object;
        fresh.watch = QObject::connect(object, &QObject::destroyed, view,
                                       [this](QObject *gone) { forget(gone); });
        names[object] = key;
    }
    EventModulePrivate::registerOn(module, view, ownership);
    Entry &current = entries[key];
    current.origins = OriginPolicy();
    for (const QUrl &origin : origins)
        current.origins.allowOrigin(origin);
    current.origins.setEnabled(!origins.empty());
    return true;
}

EventModule *ModuleRegistry::find(const std::string &name, const QUrl &origin) const
{
    const auto found = entries.find(name);
    if (found == entries.end())
        return nullptr;
    const Entry &entry = found->second;
    if (entry.origins.isEnabled() && !entry.origins.allows(origin))
        return nullptr;
    return entry.module;
}

void ModuleRegistry::forget(QObject *module)
{
    const auto filed = names.find(module);
    if (filed == names.end())
        return;
    const auto entry = entries.find(filed->second);
    if (entry != entries.end() && entry->second.identity == module)
        entries.erase(entry);
    names.erase(filed);
}

} // namespace Kavri
