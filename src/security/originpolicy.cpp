// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "security/originpolicy.h"

#include <QtCore/QDir>

namespace Kavri {

namespace {

// The path as the file system sees it: decoded, with "." and ".." resolved,
// so an encoded "..%2F" cannot climb out of a directory.
QString filePath(const QUrl &url)
{
    QString path = url.path(QUrl::FullyDecoded);
#if defined(Q_OS_WIN)
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    return QDir::cleanPath(path);
}

bool isHttp(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace

OriginPolicy::OriginPolicy(const QUrl &home)
{
    allowOrigin(home);
}

void OriginPolicy::allowOrigin(const QUrl &url)
{
    Rule rule;
    if (makeRule(url, rule))
        rules.push_back(std::move(rule));
}

void OriginPolicy::allowFileDirectory(const QString &directory)
{
    QString path = directory;
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    allowOrigin(QUrl::fromLocalFile(path));
}

bool OriginPolicy::makeRule(const QUrl &url, Rule &rule)
{
    const QString scheme = url.scheme().toLower();
    // Never rules: a blob: or filesystem: URL is judged by its inner one.
    if (scheme == QLatin1String("blob") || scheme == QLatin1String("filesystem"))
        return false;
    rule.origin = Origin::of(url);
    // These documents have no origin of their own to compare.
    if (rule.origin.isOpaque())
        return false;
    if (scheme == QLatin1String("file")) {
        // The directory of the file: everything up to its last '/'. A path
        // that ends in '/' names the directory itself.
        const QString raw = url.path(QUrl::FullyDecoded);
        const bool isDirectory = raw.endsWith(QLatin1Char('/'))
#if defined(Q_OS_WIN)
                                 || raw.endsWith(QLatin1Char('\\'))
#endif
            ;
        QString path = filePath(url);
        if (!isDirectory)
            path = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        if (!path.startsWith(QLatin1Char('/')))
            return false;
        rule.directory = path;
    }
    return true;
}

bool OriginPolicy::allows(const QUrl &document) const
{
    if (!checking)
        return true;
    const QString scheme = document.scheme();
    if (scheme == QLatin1String("blob") || scheme == QLatin1String("filesystem")) {
        // Same origin as the document that made it, when that is a web one;
        // blob: and filesystem: of local or opaque documents stay refused.
        const QUrl inner(document.path(QUrl::FullyEncoded), QUrl::StrictMode);
        return isHttp(inner) && matches(inner);
    }
    return matches(document);
}

bool OriginPolicy::matches(const QUrl &document) const
{
    Rule probe;
    if (!makeRule(document, probe))
        return false;
    for (const Rule &rule : rules) {
        const QString scheme = rule.origin.scheme();
        // Scope: every qrc: resource is the application's, whatever host it names.
        if (scheme == QLatin1String("qrc") && probe.origin.scheme() == scheme)
            return true;
        if (rule.origin != probe.origin)
            continue;
        // Scope: probe.directory is the document's own directory.
        if (scheme == QLatin1String("file") && !probe.directory.startsWith(rule.directory))
            continue;
        return true;
    }
    return false;
}

} // namespace Kavri
