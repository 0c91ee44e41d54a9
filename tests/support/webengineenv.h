// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTS_WEBENGINEENV_H
#define KAVRI_TESTS_WEBENGINEENV_H

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace KavriTest {

// Call before the QApplication exists. Chromium refuses to start as root
// without --no-sandbox; normal users keep the sandbox.
inline void prepareWebEngine()
{
#if defined(Q_OS_UNIX)
    if (::geteuid() == 0) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--no-sandbox"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
    }
#endif
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace KavriTest

#endif // KAVRI_TESTS_WEBENGINEENV_H
