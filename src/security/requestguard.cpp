// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "security/requestguard.h"

#include "security/resourcerule.h"

#include <utility>

namespace Kavri {

RequestGuard::RequestGuard(std::function<bool(const QUrl &)> allows, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , allows(std::move(allows))
{
}

void RequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    ResourceRequest request;
    request.url = info.requestUrl();
    request.mainFrame = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    request.historyOrReload = info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeBackForward
                           || info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeReload;
    request.initiator = info.initiator();
    request.firstParty = info.firstPartyUrl();
    if (!allowRequest(request, allows))
        info.block(true);
}

} // namespace Kavri
