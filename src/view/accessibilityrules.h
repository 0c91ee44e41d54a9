// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_ACCESSIBILITYRULES_H
#define KAVRI_ACCESSIBILITYRULES_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace Kavri {

// What to do with QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY before Qt WebEngine
// starts. On Linux Qt WebEngine puts the page's content in the accessibility
// tree only while the variable is set, whatever its value: Kavri sets it to
// 1 unless the user did. A user's "0", "false", "off" or "no" means off, so it
// is removed, which is what Qt WebEngine takes for off; any other value of the
// user's is kept.
enum class AccessibilitySwitch { Keep, Set, Remove };
AccessibilitySwitch linuxAccessibilitySwitch(bool isSet, const QByteArray &value);

// Whether the view may put the page's title on its window. The title is the
// host's own when it is neither empty nor the one the view put there last:
// then it stays. A page without a <title> reports its URL, which is no name.
bool titleFollowsPage(bool enabled, const QString &windowTitle, const QString &lastSet,
                      const QString &pageTitle, const QString &pageUrl);

} // namespace Kavri

#endif // KAVRI_ACCESSIBILITYRULES_H
