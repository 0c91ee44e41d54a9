// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTS_KAVRITEST_H
#define KAVRI_TESTS_KAVRITEST_H

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include "webengineenv.h"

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
