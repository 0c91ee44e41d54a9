#ifndef KAVRI_TESTS_KAVRITEST_H
#define KAVRI_TESTS_KAVRITEST_H

#include <QtCore/QByteArray>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace KavriTest {

// Chromium refuses to start as root without --no-sandbox; normal users keep
// the sandbox.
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

// QTEST_MAIN with the web engine prepared before the application exists.
#define KAVRI_TEST_MAIN(TestObject) \
    int main(int argc, char **argv) \
    { \
        KavriTest::prepareWebEngine(); \
        QApplication app(argc, argv); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }

#endif // KAVRI_TESTS_KAVRITEST_H
