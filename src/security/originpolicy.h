// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_ORIGINPOLICY_H
#define KAVRI_ORIGINPOLICY_H

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <vector>

namespace Kavri {

/*
 * Which documents a view's bridge answers, as plain rules over URLs.
 *
 * A rule is made from a URL:
 *  - qrc:           every qrc: document;
 *  - file:          the directory of that file and everything below it;
 *  - anything else: documents with the same scheme, host and port, the
 *                   default port of http and https spelled out or not.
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
        QString scheme;
        QString host;
        int port = -1;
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
