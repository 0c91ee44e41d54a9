// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_ORIGINPOLICY_H
#define KAVRI_ORIGINPOLICY_H

#include "security/origin.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <vector>

namespace Kavri {

/*
 * Which documents a view's bridge answers, as plain rules over URLs.
 *
 * A rule is made from a URL, and compares by Origin, the one equality of
 * origins; two of them narrow or widen it by a scope of their own:
 *  - qrc:           every qrc: document (the resources are the application's);
 *  - file:          the same origin, and the directory of that file or below;
 *  - anything else: documents of the same origin.
 * Documents without an origin of their own (data:, about:, javascript:,
 * blob: and filesystem: whose inner origin is not an allowed http(s) one,
 * invalid URLs) match no rule. A disabled policy allows every document.
 */
class OriginPolicy
{
public:
    OriginPolicy() = default;
    explicit OriginPolicy(const QUrl &home);

    void allowOrigin(const QUrl &url);
    // A local directory, with or without the trailing separator.
    void allowFileDirectory(const QString &directory);
    void setEnabled(bool enabled) { checking = enabled; }
    bool isEnabled() const { return checking; }

    bool allows(const QUrl &document) const;

private:
    struct Rule
    {
        Origin origin;
        // file: only: the directory's path, ending in '/'.
        QString directory;
    };

    static bool makeRule(const QUrl &url, Rule &rule);
    bool matches(const QUrl &document) const;

    std::vector<Rule> rules;
    bool checking = true;
};

} // namespace Kavri

#endif // KAVRI_ORIGINPOLICY_H
