// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/accessibilityrules.h"

namespace Kavri {

AccessibilitySwitch linuxAccessibilitySwitch(bool isSet, const QByteArray &value)
{
    if (!isSet)
        return AccessibilitySwitch::Set;
    // Case and outer spaces don't count, so " Off " ends up as "off" and gives Remove; a variable
    // set to nothing matches no word and gives Keep.
    const QByteArray word = value.trimmed().toLower();
    if (word == "0" || word == "false" || word == "off" || word == "no")
        return AccessibilitySwitch::Remove;
    return AccessibilitySwitch::Keep;
}

bool titleFollowsPage(bool enabled, const QString &windowTitle, const QString &lastSet, const QString &pageTitle,
                      const QString &pageUrl)
{
    if (!enabled || pageTitle.trimmed().isEmpty() || pageTitle == pageUrl)
        return false;
    // With lastSet "A", a window still titled "A" may change; one the host renamed "B" may not,
    // until its title is empty or "A" again.
    return windowTitle.isEmpty() || windowTitle == lastSet;
}

} // namespace Kavri
