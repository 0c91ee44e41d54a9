// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_OPENERRULE_H
#define KAVRI_OPENERRULE_H

#include <kavri/openerscope.h>

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <string>

namespace Kavri {

// What the opener may hand to the desktop: the URL to open, or why not.
struct OpenerVerdict
{
    QUrl target;      // valid when it may open
    std::string code; // empty when it may open
    std::string message;

    bool allowed() const { return code.empty(); }
};

// The longest URL or path the page may give, in characters.
constexpr int MaxOpenerText = 32 * 1024;

// A URL the page gave. A file: URL is judged as judgeFile() judges its path.
OpenerVerdict judgeUrl(const QString &text, const OpenerScope &scope);
// A local path the page gave. Reads the file system: whether it exists and
// where its symbolic links lead; of paths outside the scope it learns
// nothing, so the answer says nothing of them.
OpenerVerdict judgeFile(const QString &path, const OpenerScope &scope);

} // namespace Kavri

#endif // KAVRI_OPENERRULE_H
