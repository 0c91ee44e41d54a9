// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/moduleregistry.h"

#include <kavri/eventmodule.h>

#include "modules/eventmodule_p.h"

#include <QtCore/QPointer>

namespace Kavri {

ModuleRegistry::ModuleRegistry(QObject *context)
    : context(context)
{
}

void ModuleRegistry::releaseAll()
{
    // Taken out first: an owned module's destructor may reach back into us.
    auto table = std::move(entries);
    entries.clear();
    names.clear();
    // Deleting one owned module may destroy another one (a share that it
    // holds, or whatever its destructor deletes): guarded, nothing goes twice.
    std::vector<QPointer<EventModule>> owned;
    for (auto &item : table) {
        QObject::disconnect(item.second.watch);
        if (item.second.module && item.second.ownership == Ownership::ViewOwns)
            owned.emplace_back(item.second.module);
    }
    table.clear();
    for (const QPointer<EventModule> &module : owned)
        release(module.data());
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
        const bool ownedPrevious = entry.ownership == Ownership::ViewOwns;
        QObject::disconnect(entry.watch);
        if (entry.identity)
            names.erase(entry.identity);
        entry = Entry();
        if (previous && ownedPrevious) {
            // The old module's destructor may destroy the new one (a share it holds).
            const QPointer<EventModule> incoming(module);
            release(previous);
            if (!incoming)
                return false;
        }

        // Looked up again: the old module's destructor may have changed the table.
        Entry &fresh = entries[key];
        fresh.module = module;
        fresh.identity = object;
        fresh.watch = QObject::connect(object, &QObject::destroyed, context,
                                       [this](QObject *gone) { forget(gone); });
        names[object] = key;
    }
    Entry &current = entries[key];
    current.ownership = ownership;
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

void ModuleRegistry::release(EventModule *module)
{
    // A share that modules still hold is theirs as well: the last one deletes it.
    auto *share = qobject_cast<ShareEventModule *>(module);
    if (share && !EventModulePrivate::of(share)->holders.empty())
        return;
    delete module;
}

} // namespace Kavri
