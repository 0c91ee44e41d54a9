// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "modules/windowstaterule.h"

#include <QtTest/QtTest>

// Pins the rule that decides whether a window is reported as minimized, written as a truth table:
// a row gives four booleans and the expected answer, and the test body makes one comparison per
// row. The rule works on plain values, so it needs neither a window nor an application object.
class TestWindowStateRule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void minimized_data();
    void minimized();
};

void TestWindowStateRule::minimized_data()
{
    QTest::addColumn<bool>("qtMinimized");
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("told");

    QTest::newRow("x11 follows Qt") << true << false << true << false << true;
    QTest::newRow("x11 restored while asked") << false << false << true << false << false;
    QTest::newRow("wayland hidden by the compositor") << false << true << true << false << true;
    // Differs from the row above only in active, which shows that an active window outweighs the
    // earlier request.
    QTest::newRow("wayland refused: still active") << false << true << true << true << false;
    QTest::newRow("wayland, inactive, never asked") << false << true << false << false << false;
    QTest::newRow("wayland, Qt says minimised") << true << true << false << true << true;
}

void TestWindowStateRule::minimized()
{
    QFETCH(bool, qtMinimized);
    QFETCH(bool, wayland);
    QFETCH(bool, asked);
    QFETCH(bool, active);
    QFETCH(bool, told);
    QCOMPARE(Kavri::reportedMinimized(qtMinimized, wayland, asked, active), told);
}

QTEST_APPLESS_MAIN(TestWindowStateRule)
#include "tst_windowstaterule.moc"
