// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "modules/windowstaterule.h"

namespace Kavri {

bool reportedMinimized(bool qtMinimized, bool wayland, bool minimizeAsked, bool active)
{
    if (!wayland)
        return qtMinimized;
    return qtMinimized || (minimizeAsked && !active);
}

} // namespace Kavri
