// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_MODULEREGISTRY_H
#define KAVRI_MODULEREGISTRY_H

#include <kavri/ownership.h>

#include "security/originpolicy.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <string>
#include <unordered_map>
#include <vector>

namespace Kavri {

class EventModule;

/*
 * The modules of one view by name: who owns each, and which documents may
 * reach it. A module is always filed under its own name; registering
 * another under that name replaces it (deleting it when the registry owns
 * it), and a destroyed module is forgotten. A module limited to origins is,
 * to any other document, not there at all.
 */
class ModuleRegistry
{
public:
    // context: the object whose lifetime bounds the watches on the modules.
    explicit ModuleRegistry(QObject *context);
    ~ModuleRegistry() { releaseAll(); }
    ModuleRegistry(const ModuleRegistry &) = delete;
    ModuleRegistry &operator=(const ModuleRegistry &) = delete;

    // False when module is null, or was destroyed while the one it replaces
    // was deleted (a share that module held): then nothing is filed.
    bool add(EventModule *module, Ownership ownership, const std::vector<QUrl> &origins);
    // The module filed under name that a document at origin may use, or null.
    EventModule *find(const std::string &name, const QUrl &origin) const;
    // Empties the registry, deleting the modules it owns.
    void releaseAll();

private:
    struct Entry
    {
        EventModule *module = nullptr;
        Ownership ownership = Ownership::HostOwns;
        // Compared when the module is destroyed, after its EventModule part is gone.
        QObject *identity = nullptr;
        QMetaObject::Connection watch;
        // Enabled only for a module limited to some origins.
        OriginPolicy origins;
    };

    void forget(QObject *module);
    // Deletes a module that an entry owned.
    static void release(EventModule *module);

    QObject *context;
    std::unordered_map<std::string, Entry> entries;
    // The name each module is filed under, so that forgetting one is cheap.
    std::unordered_map<QObject *, std::string> names;
};

} // namespace Kavri

#endif // KAVRI_MODULEREGISTRY_H
