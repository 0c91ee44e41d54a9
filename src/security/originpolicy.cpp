// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "security/originpolicy.h"

#include <QtCore/QDir>

namespace Kavri {

namespace {

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http"))
        return url.port(80);
    if (scheme == QLatin1String("https"))
        return url.port(443);
    return url.port(-1);
}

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
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    const QString scheme = url.scheme();
    // Never rules: these documents have no origin of their own to compare.
    static const char *const opaque[] = {"data", "about", "javascript", "blob", "filesystem"};
    for (const char *name : opaque) {
        if (scheme == QLatin1String(name))
            return false;
    }
    rule.scheme = scheme;
    if (scheme == QLatin1String("qrc"))
        return true;
    rule.host = url.host(QUrl::FullyEncoded).toLower();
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
        return true;
    }
    if (isHttp(url) && rule.host.isEmpty())
        return false;
    rule.port = effectivePort(url);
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
        if (rule.scheme != probe.scheme)
            continue;
        if (rule.scheme == QLatin1String("qrc"))
            return true;
        if (rule.host != probe.host)
            continue;
        if (rule.scheme == QLatin1String("file")) {
            // probe.directory is the document's own directory.
            if (probe.directory.startsWith(rule.directory))
                return true;
            continue;
        }
        if (rule.port == probe.port)
            return true;
    }
    return false;
}

} // namespace Kavri
