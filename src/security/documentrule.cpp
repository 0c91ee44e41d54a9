// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "security/documentrule.h"

#include "security/origin.h"

namespace Kavri {

bool askedByApplication(const QUrl &origin, const QUrl &document, bool documentAllowed)
{
    return documentAllowed && sameOrigin(origin, document);
}

} // namespace Kavri
