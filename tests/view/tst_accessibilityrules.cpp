// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/accessibilityrules.h"

#include <QtTest/QtTest>

using namespace Kavri;

// Checks two decisions against tables: what to do with a switch given whether it is set and to
// what, and whether the window's title may follow the page's. Qt Test runs each test slot once per
// row of its _data function, and QFETCH looks a column up by name and type, so the two must agree.
// The enum needs its metatype declared to serve as a column. No application object is created.
Q_DECLARE_METATYPE(Kavri::AccessibilitySwitch)

class TestAccessibilityRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linuxSwitch_data();
    void linuxSwitch();
    void title_data();
    void title();
};

void TestAccessibilityRules::linuxSwitch_data()
{
    QTest::addColumn<bool>("isSet");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<AccessibilitySwitch>("expected");

    QTest::newRow("unset") << false << QByteArray() << AccessibilitySwitch::Set;
    QTest::newRow("user's 1") << true << QByteArray("1") << AccessibilitySwitch::Keep;
    // The value is empty here and in "unset" alike, so isSet alone must separate Keep from Set.
    QTest::newRow("user's empty value still means on") << true << QByteArray() << AccessibilitySwitch::Keep;
    QTest::newRow("user's yes") << true << QByteArray("yes") << AccessibilitySwitch::Keep;
    QTest::newRow("user's 0") << true << QByteArray("0") << AccessibilitySwitch::Remove;
    QTest::newRow("user's OFF, spaced") << true << QByteArray(" OFF ") << AccessibilitySwitch::Remove;
    QTest::newRow("user's false") << true << QByteArray("false") << AccessibilitySwitch::Remove;
    QTest::newRow("user's no") << true << QByteArray("no") << AccessibilitySwitch::Remove;
    // Off is matched as a whole word, not as a number equal to zero.
    QTest::newRow("user's 00 is not a word for off") << true << QByteArray("00") << AccessibilitySwitch::Keep;
}

void TestAccessibilityRules::linuxSwitch()
{
    QFETCH(bool, isSet);
    QFETCH(QByteArray, value);
    QFETCH(AccessibilitySwitch, expected);
    QCOMPARE(linuxAccessibilitySwitch(isSet, value), expected);
}

void TestAccessibilityRules::title_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("lastSet");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("follows");

    const QString url = QStringLiteral("qrc:/page/index.html");
    QTest::newRow("untitled window") << true << QString() << QString() << "Inbox" << true;
    QTest::newRow("the view's own title") << true << "Inbox" << "Inbox" << "Inbox (2)" << true;
    QTest::newRow("host's title set before") << true << "My App" << QString() << "Inbox" << false;
    // "My App" differs from the "Inbox" last set by the view, so the title belongs to the host and
    // stays. When the two are equal, as in "the view's own title", the page may replace it.
    QTest::newRow("host's title set after the view's") << true << "My App" << "Inbox" << "Inbox (2)" << false;
    QTest::newRow("host cleared its title") << true << QString() << "Inbox" << "Inbox (2)" << true;
    QTest::newRow("turned off") << false << QString() << QString() << "Inbox" << false;
    QTest::newRow("page without a title reports its URL") << true << QString() << QString() << url << false;
    QTest::newRow("blank page title") << true << "Inbox" << "Inbox" << "  " << false;
}

void TestAccessibilityRules::title()
{
    QFETCH(bool, enabled);
    QFETCH(QString, window);
    QFETCH(QString, lastSet);
    QFETCH(QString, page);
    QFETCH(bool, follows);
    // This URL must equal the one in title_data, or the row where the page reports its URL would
    // test an ordinary title.
    QCOMPARE(titleFollowsPage(enabled, window, lastSet, page, QStringLiteral("qrc:/page/index.html")), follows);
}

QTEST_APPLESS_MAIN(TestAccessibilityRules)
#include "tst_accessibilityrules.moc"
