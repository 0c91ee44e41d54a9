// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/pushpace.h"

#include <algorithm>

namespace Kavri {

int PushPace::nextRest(int restMs, qint64 tookMs)
{
    // A millisecond of timer slack is not a sign of anything.
    // Late: the GUI thread waited that long for a processor; it rests at
    // least as long before it works again.
    if (tookMs > 2 * qint64(restMs) + 1)
        return int(std::min<qint64>(std::max<qint64>(tookMs, restMs * 2), MaxRestMs));
    return std::max(restMs / 2, MinRestMs);
}

} // namespace Kavri
