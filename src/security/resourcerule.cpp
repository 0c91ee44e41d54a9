// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "security/resourcerule.h"

#include "scheme/apppath.h"
#include "scheme/contenttype.h"
#include "security/origin.h"

namespace Kavri {

// Decides whether one request of a page goes ahead, from facts about the request and a callback
// that says which documents the bridge answers. allowRequest() first refuses document loads that
// mayLoadAsDocument() rejects, then applies one set of rules to main-frame navigations and another
// to everything else; no state is kept between calls.
bool isApplicationScheme(const QString &scheme)
{
    return scheme == QLatin1String("qrc") || scheme == QLatin1String("kavri");
}

bool mayLoadAsDocument(const QUrl &url)
{
    if (url.scheme() != QLatin1String("kavri"))
        return true;
    // Judged as the scheme maps the path: a folder's URL ("v1.2/",
    // "logo.svg/.") is only ever answered with an index.html.
    const AppPath path = mapAppPath(url.path(QUrl::FullyEncoded));
    if (!path.valid)
        return false;
    return path.route || path.folder || isHtmlContentType(contentTypeFor(path.relative));
}

bool allowRequest(const ResourceRequest &request, const std::function<bool(const QUrl &)> &allows)
{
    if ((request.mainFrame || request.subFrame) && !mayLoadAsDocument(request.url))
        return false;
    // With no initiator there is no origin to compare, so the main frame's document alone decides.
    const bool fromApplication = request.initiator.isEmpty()
                                   ? allows(request.firstParty)
                                   : sameOrigin(request.initiator, request.firstParty) && allows(request.firstParty);
    if (request.mainFrame) {
        // Tested before the initiator, so a reload of a blocked URL is refused even when the host
        // asks for it.
        if (request.historyOrReload)
            return !request.blockedBefore;
        if (request.initiator.isEmpty())
            return true;
        const bool intoApplication = isApplicationScheme(request.url.scheme()) || allows(request.url);
        return !intoApplication || fromApplication;
    }
    return !isApplicationScheme(request.url.scheme()) || fromApplication;
}

} // namespace Kavri
