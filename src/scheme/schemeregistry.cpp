// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "scheme/schemeregistry.h"

#include "bulk/bulkscheme.h"
#include "scheme/appschemehandler.h"

namespace Kavri {

const std::vector<SchemeDefinition> &kavriSchemes()
{
    // Secure, so that the page is a secure context (crypto.subtle, service
    // APIs); CORS-capable, so that module scripts and fetch() work in it.
    static const std::vector<SchemeDefinition> schemes = {
        {appSchemeName(), QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled},
    };
    return schemes;
}

void registerKavriSchemes()
{
    for (const SchemeDefinition &definition : kavriSchemes()) {
        if (QWebEngineUrlScheme::schemeByName(definition.name).name() == definition.name)
            continue;
        QWebEngineUrlScheme scheme(definition.name);
        // With a host, so that its documents have an origin of their own.
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        scheme.setFlags(definition.flags);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    // Large texts for the page come from a scheme of the bridge's own.
    registerBulkScheme();
}

} // namespace Kavri
