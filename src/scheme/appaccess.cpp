// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "scheme/appaccess.h"

#include "security/origin.h"

namespace Kavri {

bool appRequestAllowed(const QUrl &initiator, const QUrl &request)
{
    if (initiator.isEmpty())
        return true;
    // Opaque on either side (an empty host included) is nobody's.
    return Origin::of(initiator) == Origin::of(request);
}

} // namespace Kavri
