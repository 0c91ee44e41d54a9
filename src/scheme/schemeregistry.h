// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_SCHEMEREGISTRY_H
#define KAVRI_SCHEMEREGISTRY_H

#include <QtCore/QByteArray>
#include <QWebEngineUrlScheme>

#include <vector>

namespace Kavri {

// One URL scheme of Kavri's own, as the engine must know it before the
// application object exists.
struct SchemeDefinition
{
    QByteArray name;
    QWebEngineUrlScheme::Flags flags;
};

// Every scheme Kavri serves. They are registered together, since the one
// moment to do it comes once: a scheme missing then cannot be added later.
const std::vector<SchemeDefinition> &kavriSchemes();

// Registers every scheme of kavriSchemes() the engine does not know yet.
void registerKavriSchemes();

} // namespace Kavri

#endif // KAVRI_SCHEMEREGISTRY_H
