// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "services/openerrule.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace Kavri {

namespace {

OpenerVerdict refuse(const char *code, const char *message)
{
    return {QUrl(), code, message};
}

bool hostAllowed(const QString &host, const QStringList &hosts)
{
    if (hosts.isEmpty())
        return true;
    for (const QString &entry : hosts) {
        const QString allowed = entry.toLower();
        if (allowed.startsWith(QLatin1String("*."))) {
            if (host.endsWith(allowed.mid(1)))
                return true;
        } else if (host == allowed) {
            return true;
        }
    }
    return false;
}

// path lies in directory or is it; both absolute and clean.
bool within(const QString &path, const QString &directory)
{
    if (directory.isEmpty())
        return false;
    if (path == directory)
        return true;
    const QString prefix = directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
    return path.startsWith(prefix);
}

bool hasDotSegment(const QString &path)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return true;
    }
    return false;
}

} // namespace

OpenerVerdict judgeFile(const QString &path, const OpenerScope &scope)
{
    if (path.size() > MaxOpenerText)
        return refuse("E2BIG", "path too long");
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
        return refuse("EINVAL", "not an absolute path");
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (hasDotSegment(QDir::fromNativeSeparators(path)))
        return refuse("EACCES", "path not allowed");
    // Said before the file system is asked: of a path outside the scope the
    // page learns nothing, not even whether it exists.
    bool lexically = false;
    for (const QString &directory : scope.directories) {
        const QString declared = QDir::cleanPath(QDir::fromNativeSeparators(directory));
        const QString resolved = QFileInfo(directory).canonicalFilePath();
        if (QDir::isAbsolutePath(declared) && (within(clean, declared) || within(clean, resolved)))
            lexically = true;
    }
    if (!lexically)
        return refuse("EACCES", "path not allowed");
    const QString real = QFileInfo(clean).canonicalFilePath();
    if (real.isEmpty())
        return refuse("ENOENT", "no such file");
    for (const QString &directory : scope.directories) {
        const QString resolved = QFileInfo(directory).canonicalFilePath();
        if (within(real, resolved))
            return {QUrl::fromLocalFile(real), std::string(), std::string()};
    }
    // A link inside that leads outside.
    return refuse("EACCES", "path not allowed");
}

OpenerVerdict judgeUrl(const QString &text, const OpenerScope &scope)
{
    if (text.size() > MaxOpenerText)
        return refuse("E2BIG", "URL too long");
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.isRelative())
        return refuse("EINVAL", "not a valid URL");
    const QString scheme = url.scheme().toLower();
    bool declared = false;
    for (const QString &allowed : scope.schemes)
        declared = declared || allowed.compare(scheme, Qt::CaseInsensitive) == 0;
    if (!declared)
        return refuse("EACCES", "scheme not allowed");
    if (scheme == QLatin1String("file")) {
        // A file on another machine is not a local file of the scope.
        if (!url.host().isEmpty())
            return refuse("EACCES", "host not allowed");
        // Decoded: "%2e%2e" is ".." to the file system, and refused as such.
        return judgeFile(url.toLocalFile(), scope);
    }
    if (!url.host().isEmpty() && !hostAllowed(url.host().toLower(), scope.hosts))
        return refuse("EACCES", "host not allowed");
    return {url, std::string(), std::string()};
}

} // namespace Kavri
