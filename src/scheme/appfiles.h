// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_APPFILES_H
#define KAVRI_APPFILES_H

#include "scheme/apppath.h"

#include <QtCore/QString>

namespace Kavri {

// The file that answers path in root, a resource prefix (":/app") or a
// directory: the file itself, the index.html of a folder, or with
// historyFallback the root's index.html for a route that names no file.
// Empty when nothing answers, and for a file whose real path (symbolic
// links followed) lies outside the root.
QString findAppFile(const QString &root, const AppPath &path, bool historyFallback);

} // namespace Kavri

#endif // KAVRI_APPFILES_H
