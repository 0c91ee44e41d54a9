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
class WebEventDispatch;

/*
 * The modules of one view by name, and which documents may reach each. A
 * module is always filed under its own name; registering another under
 * that name replaces it, and a destroyed module is forgotten. A module
 * limited to origins is, to any other document, not there at all. Who owns
 * a module is the module's record (it may be on several views): replacing
 * it or emptying the registry ends this view's registration, which deletes
 * the module when the view was its last owner.
 */
class ModuleRegistry
{
public:
    // view: whose modules these are; it also bounds the watches on them.
    explicit ModuleRegistry(WebEventDispatch *view);
    ~ModuleRegistry() { releaseAll(); }
    ModuleRegistry(const ModuleRegistry &) = delete;
    ModuleRegistry &operator=(const ModuleRegistry &) = delete;

    // False when module is null, or was destroyed while the one it replaces
    // was deleted (a share that module held): then nothing is filed.
    bool add(EventModule *module, Ownership ownership, const std::vector<QUrl> &origins);
    // The module filed under name that a document at origin may use, or null.
    EventModule *find(const std::string &name, const QUrl &origin) const;
    // Empties the registry, deleting the modules no one else owns.
    void releaseAll();

private:
    struct Entry
    {
        EventModule *module = nullptr;
        // Compared when the module is destroyed, after its EventModule part is gone.
        QObject *identity = nullptr;
        QMetaObject::Connection watch;
        // Enabled only for a module limited to some origins.
        OriginPolicy origins;
    };

    void forget(QObject *module);

    WebEventDispatch *view;
    std::unordered_map<std::string, Entry> entries;
    // The name each module is filed under, so that forgetting one is cheap.
    std::unordered_map<QObject *, std::string> names;
};

} // namespace Kavri

#endif // KAVRI_MODULEREGISTRY_H
