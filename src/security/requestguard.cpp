// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "security/requestguard.h"

#include "security/resourcerule.h"

#include <algorithm>
#include <utility>

namespace Kavri {

namespace {

// Enough for a page that keeps trying; older ones have left the history's
// reach of a user.
constexpr std::size_t BlockedKept = 64;

} // namespace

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
    request.subFrame = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame;
    request.historyOrReload = info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeBackForward
                           || info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeReload;
    request.initiator = info.initiator();
    request.firstParty = info.firstPartyUrl();
    // Looked up before the URL is recorded below, so the first refusal of a URL sees false and a
    // later one true, as long as the list still holds it. Subframes and resources are never looked
    // up.
    request.blockedBefore = request.mainFrame && std::find(blocked.begin(), blocked.end(), request.url) != blocked.end();
    if (allowRequest(request, allows))
        return;
    info.block(true);
    // A URL already in the list is not added again, so repeated refusals of one page cannot push
    // the others out.
    if (request.mainFrame && !request.blockedBefore) {
        blocked.push_back(request.url);
        // The 65th entry drops the oldest, which then counts as not blocked before.
        if (blocked.size() > BlockedKept)
            blocked.pop_front();
    }
}

} // namespace Kavri
