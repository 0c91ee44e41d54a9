// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "scheme/appfiles.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace Kavri {

namespace {

bool isResource(const QString &root)
{
    return root.startsWith(QLatin1Char(':'));
}

// The file at candidate when it is a readable file inside root; resources
// have no links, a directory's files are judged by where they really are.
QString confined(const QString &root, const QString &candidate)
{
    const QFileInfo info(candidate);
    if (!info.isFile())
        return QString();
    if (isResource(root))
        return candidate;
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    const QString realFile = info.canonicalFilePath();
    if (realRoot.isEmpty() || realFile.isEmpty())
        return QString();
    if (!realFile.startsWith(realRoot.endsWith(QLatin1Char('/')) ? realRoot : realRoot + QLatin1Char('/')))
        return QString();
    return realFile;
}

} // namespace

QString findAppFile(const QString &root, const AppPath &path, bool historyFallback)
{
    if (!path.valid || root.isEmpty())
        return QString();
    QString base = root;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString named = path.relative.isEmpty() ? base : base + QLatin1Char('/') + path.relative;
    // "logo.svg/" is no folder: it must not serve logo.svg under a URL
    // that looks like a folder's, whose documents the view lets load.
    QString found;
    if (QFileInfo(named).isDir())
        found = confined(base, named + QLatin1String("/index.html"));
    else if (!path.folder)
        found = confined(base, named);
    if (found.isEmpty() && historyFallback && path.route)
        found = confined(base, base + QLatin1String("/index.html"));
    return found;
}

} // namespace Kavri
