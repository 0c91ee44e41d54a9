// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "security/resourcerule.h"

#include "scheme/contenttype.h"
#include "security/origin.h"

namespace Kavri {

bool isApplicationScheme(const QString &scheme)
{
    return scheme == QLatin1String("qrc") || scheme == QLatin1String("kavri");
}

bool mayLoadAsDocument(const QUrl &url)
{
    if (url.scheme() != QLatin1String("kavri"))
        return true;
    const QString path = url.path(QUrl::FullyDecoded);
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return !last.contains(QLatin1Char('.')) || isHtmlContentType(contentTypeFor(last));
}

bool allowRequest(const ResourceRequest &request, const std::function<bool(const QUrl &)> &allows)
{
    if ((request.mainFrame || request.subFrame) && !mayLoadAsDocument(request.url))
        return false;
    const bool fromApplication = request.initiator.isEmpty()
                                   ? allows(request.firstParty)
                                   : sameOrigin(request.initiator, request.firstParty) && allows(request.firstParty);
    if (request.mainFrame) {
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
