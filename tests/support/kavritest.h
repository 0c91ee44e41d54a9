// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTS_KAVRITEST_H
#define KAVRI_TESTS_KAVRITEST_H

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include "webengineenv.h"

// Qt 6.3 renamed the macro and put the exception type first.
#if QT_VERSION < QT_VERSION_CHECK(6, 3, 0)
#define QVERIFY_THROWS_EXCEPTION(exceptiontype, ...) \
    QVERIFY_EXCEPTION_THROWN((__VA_ARGS__), exceptiontype)
#endif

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
