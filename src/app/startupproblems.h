// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_STARTUPPROBLEMS_H
#define KAVRI_STARTUPPROBLEMS_H

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace Kavri {

// The start-up steps an application can take too late or not at all. Each
// is told in one line on standard error, starting "kavri: ", so that a
// window that stays blank has its reason in the terminal.
enum class StartupProblem {
    // Kavri::Application made while a QApplication existed already.
    ApplicationExisted,
    // AppScheme::registerScheme() called once the web engine had started,
    // which Qt refuses (Qt asks for it before the QApplication).
    SchemeRegisteredLate,
    // A view asked to show a kavri://app/ URL that the engine does not know.
    SchemeMissing,
    // The first view came after the web engine had started (a profile was
    // made first), too late for the bulk scheme: large texts take the channel.
    BulkSchemeLate,
    // The dev URL given was not taken (the detail says why).
    DevUrlRefused,
};

// The line for standard error (without its newline); detail is the URL or
// the reason the problem is about.
QString startupLine(StartupProblem problem, const QString &detail = QString());

// What the view's fallback says of a kavri://app/ URL that cannot load
// because the scheme is missing.
QString missingSchemeFallbackDetail(const QString &url);

// Whether showing url needs the app scheme (named schemeName), and it is not there.
bool needsMissingScheme(const QUrl &url, const QString &schemeName, bool schemeRegistered);

// Prints startupLine() once per problem and detail in this process.
void reportStartupProblem(StartupProblem problem, const QString &detail = QString());

} // namespace Kavri

#endif // KAVRI_STARTUPPROBLEMS_H
