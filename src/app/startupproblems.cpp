// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "app/startupproblems.h"

#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QTextStream>

#include <cstdio>

namespace Kavri {

// Words start-up problems as single lines and prints each distinct line to standard error once per
// process. reportStartupProblem has startupLine build the text, then uses that text as its key in
// a mutex-guarded set, so it can be called repeatedly and from several threads. The other two
// functions keep no state and print nothing: one tests a URL's scheme, the other words the
// fallback's message.
QString startupLine(StartupProblem problem, const QString &detail)
{
    switch (problem) {
    case StartupProblem::ApplicationExisted:
        return QStringLiteral("kavri: Kavri::Application was made after the QApplication: kavri://app/ and the shared "
                              "GL context cannot be set up any more; make Kavri::Application instead of QApplication");
    case StartupProblem::SchemeRegisteredLate:
        return QStringLiteral("kavri: AppScheme::registerScheme() came too late, once the web engine had started "
                              "(a profile or view came first): kavri://app/ will not load; call it first in main(), "
                              "before the QApplication");
    case StartupProblem::SchemeMissing:
        return QStringLiteral("kavri: %1 cannot load: kavri://app/ is not registered; call "
                              "Kavri::AppScheme::registerScheme() before the QApplication (or use Kavri::Application)")
            .arg(detail);
    case StartupProblem::BulkSchemeLate:
        return QStringLiteral("kavri: the web engine started before Kavri could register kavri-bulk (a profile, such "
                              "as QWebEngineProfile::defaultProfile(), came before the first view): large replies "
                              "and pushes take the channel, slower; make Kavri::Application, or call "
                              "Kavri::AppScheme::registerScheme() first in main(), before the QApplication");
    case StartupProblem::DevUrlRefused:
        return QStringLiteral("kavri: dev server not used: %1").arg(detail);
    }
    // Reached only by a value outside the enumerators; without a default label, a compiler can
    // warn of a case left out.
    return QString();
}

QString missingSchemeFallbackDetail(const QString &url)
{
    return QStringLiteral("%1 cannot load: the application did not register kavri://app/ before it started "
                          "(Kavri::AppScheme::registerScheme() comes before the QApplication).")
        .arg(url);
}

bool needsMissingScheme(const QUrl &url, const QString &schemeName, bool schemeRegistered)
{
    return !schemeRegistered && url.scheme().compare(schemeName, Qt::CaseInsensitive) == 0;
}

void reportStartupProblem(StartupProblem problem, const QString &detail)
{
    static QMutex mutex;
    static QSet<QString> told;
    // Built before the lock is taken, so that formatting holds up no other thread.
    const QString line = startupLine(problem, detail);
    {
        QMutexLocker lock(&mutex);
        // The text is the key: two refused dev URLs with different details print twice, while
        // ApplicationExisted, which ignores detail, prints once whatever is passed.
        if (told.contains(line))
            return;
        told.insert(line);
    }
    // The temporary stream flushes when it is destroyed at the end of this statement.
    QTextStream(stderr) << line << '\n';
}

} // namespace Kavri
