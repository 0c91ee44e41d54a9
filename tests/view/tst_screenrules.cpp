// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/screenrules.h"

#include <QtTest/QtTest>

using namespace Kavri;

// Runs three rules through tables without an application object: the colour behind a page, whether
// a crash may be followed by a reload, and which fallback is shown after a series of page events.
// The first two are single calls judged by their result. The third is a state machine, so its rows
// hold event lists that the test feeds through one step at a time, checking where they end. The
// declarations let these types serve as test columns.
Q_DECLARE_METATYPE(QVector<qint64>)
Q_DECLARE_METATYPE(QList<Kavri::PageEvent>)
Q_DECLARE_METATYPE(Kavri::FallbackReason)

class TestScreenRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pageBackground_data();
    void pageBackground();
    void crashLimit_data();
    void crashLimit();
    void fallback_data();
    void fallback();
};

void TestScreenRules::pageBackground_data()
{
    QTest::addColumn<int>("qtMajor");
    QTest::addColumn<bool>("viewIsWindow");
    QTest::addColumn<bool>("translucent");
    QTest::addColumn<QColor>("window");
    QTest::addColumn<bool>("covered");
    QTest::addColumn<QColor>("expected");

    const QColor grey(239, 239, 239);
    QTest::newRow("qt5 opaque window") << 5 << false << false << grey << false << QColor(Qt::transparent);
    QTest::newRow("qt5 translucent window") << 5 << false << true << grey << false << QColor(Qt::transparent);
    QTest::newRow("qt6 translucent window") << 6 << false << true << grey << false << QColor(Qt::transparent);
    // Only the Qt version differs from the "qt5 opaque window" row: Qt 6 takes the window's colour
    // where Qt 5 stays transparent.
    QTest::newRow("qt6 opaque window") << 6 << false << false << grey << false << grey;
    // A half-transparent palette colour would leave the page blank again.
    QTest::newRow("qt6 translucent palette") << 6 << false << false << QColor(10, 20, 30, 40) << false << QColor(10, 20, 30);
    // A default QColor is invalid, so there is no window colour to take and white stands in.
    QTest::newRow("qt6 no colour") << 6 << false << false << QColor() << false << QColor(Qt::white);
    // Being covered outweighs both the Qt version and translucency: the three covered rows that
    // follow one another all expect the window's grey.
    QTest::newRow("qt5 covered") << 5 << false << false << grey << true << grey;
    QTest::newRow("qt5 covered, translucent window") << 5 << false << true << grey << true << grey;
    QTest::newRow("qt6 covered, translucent window") << 6 << false << true << grey << true << grey;
    // The view as the window: what a browser shows, whatever Kavri set on it.
    QTest::newRow("qt5 view is the window") << 5 << true << true << grey << false << QColor(Qt::white);
    QTest::newRow("qt6 view is the window") << 6 << true << true << grey << false << QColor(Qt::white);
    // Covered also outweighs the view being the window, which alone would give white.
    QTest::newRow("qt6 view is the window, covered") << 6 << true << true << grey << true << grey;
}

void TestScreenRules::pageBackground()
{
    QFETCH(int, qtMajor);
    QFETCH(bool, viewIsWindow);
    QFETCH(bool, translucent);
    QFETCH(QColor, window);
    QFETCH(bool, covered);
    QFETCH(QColor, expected);
    // The qualification is needed: inside the class, the plain name finds the test slot, which
    // takes no arguments, and hides the function under test.
    QCOMPARE(Kavri::pageBackground(qtMajor, viewIsWindow, translucent, window, covered), expected);
}

void TestScreenRules::crashLimit_data()
{
    QTest::addColumn<QVector<qint64>>("earlier");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<bool>("reload");

    QTest::newRow("first crash") << QVector<qint64>{} << qint64(5) << true;
    QTest::newRow("second within the span") << QVector<qint64>{0} << qint64(59999) << true;
    // The crash being judged happens at now and is not in the list. The earlier ones are 59999 and
    // 29999 ms old, both within the span, so this is the third and the reload is refused.
    QTest::newRow("third within the span") << QVector<qint64>{0, 30000} << qint64(59999) << false;
    // One millisecond later the crash at 0 is 60000 ms old and no longer counts. The span
    // therefore excludes its own end, and one earlier crash remains, which still allows a reload.
    QTest::newRow("oldest just out of the span") << QVector<qint64>{0, 30000} << qint64(60000) << true;
    // Equal times count separately; merging them would leave one earlier crash and allow the
    // reload.
    QTest::newRow("three at once") << QVector<qint64>{100, 100} << qint64(100) << false;
    QTest::newRow("many long ago") << QVector<qint64>{0, 1, 2, 3, 4} << qint64(200000) << true;
    // The ages are 110000 and 10000 ms, so just one earlier crash counts.
    QTest::newRow("one old, one recent") << QVector<qint64>{0, 100000} << qint64(110000) << true;
    // A clock that stepped back counts no crash from the future.
    QTest::newRow("times after now") << QVector<qint64>{500, 600} << qint64(100) << true;
}

void TestScreenRules::crashLimit()
{
    QFETCH(QVector<qint64>, earlier);
    QFETCH(qint64, now);
    QFETCH(bool, reload);
    QCOMPARE(mayReloadAfterCrash(earlier, now), reload);
}

void TestScreenRules::fallback_data()
{
    using E = PageEvent;
    using R = FallbackReason;
    QTest::addColumn<QList<PageEvent>>("events");
    QTest::addColumn<FallbackReason>("shown");

    QTest::newRow("page loads") << QList<E>{E::LoadStarted, E::LoadSucceeded} << R::None;
    QTest::newRow("load fails") << QList<E>{E::LoadStarted, E::LoadFailed} << R::LoadFailed;
    // Chromium's error page is a document the bridge refuses, told before or after the failure.
    QTest::newRow("error page refused after the failure")
        << QList<E>{E::LoadStarted, E::LoadFailed, E::Refused} << R::LoadFailed;
    QTest::newRow("error page refused before the failure")
        << QList<E>{E::LoadStarted, E::Refused, E::LoadFailed} << R::LoadFailed;
    // A successful load does not clear a refusal made during that same load, since the refused
    // document can still finish loading.
    QTest::newRow("refused page finishes loading")
        << QList<E>{E::LoadStarted, E::Refused, E::LoadSucceeded} << R::Refused;
    QTest::newRow("refusal told after the load finished")
        << QList<E>{E::LoadStarted, E::LoadSucceeded, E::Refused} << R::Refused;
    // Starting a load is not enough to clear a failure; the next row adds the success that does.
    QTest::newRow("reload after a failure stays until it loads")
        << QList<E>{E::LoadStarted, E::LoadFailed, E::LoadStarted} << R::LoadFailed;
    QTest::newRow("reload after a failure succeeds")
        << QList<E>{E::LoadStarted, E::LoadFailed, E::LoadStarted, E::LoadSucceeded} << R::None;
    // The second LoadStarted makes the difference from "refused page finishes loading": the
    // success after it belongs to a new page and clears the refusal.
    QTest::newRow("navigation away from a refused page")
        << QList<E>{E::LoadStarted, E::Refused, E::LoadSucceeded, E::LoadStarted, E::LoadSucceeded} << R::None;
    QTest::newRow("back to an allowed page after a refusal")
        << QList<E>{E::LoadStarted, E::Refused, E::Accepted} << R::None;
    // Accepted ends a refusal, as in the row before, but leaves a failed load showing.
    QTest::newRow("allowed URL does not end a failed load")
        << QList<E>{E::LoadStarted, E::LoadFailed, E::Accepted} << R::LoadFailed;
    QTest::newRow("refusal after the allowed URL")
        << QList<E>{E::LoadStarted, E::Accepted, E::Refused, E::LoadSucceeded} << R::Refused;
    QTest::newRow("crash") << QList<E>{E::LoadStarted, E::LoadSucceeded, E::Crashed} << R::Crashed;
    // The list opens with LoadSucceeded, so the rule must also cope with a success that no
    // LoadStarted preceded.
    QTest::newRow("crash, then the host reloads")
        << QList<E>{E::LoadSucceeded, E::Crashed, E::LoadStarted, E::LoadSucceeded} << R::None;
    // A crash replaces the refusal already showing.
    QTest::newRow("crash of a refused page")
        << QList<E>{E::LoadStarted, E::Refused, E::Crashed} << R::Crashed;
}

void TestScreenRules::fallback()
{
    QFETCH(QList<PageEvent>, events);
    QFETCH(FallbackReason, shown);
    // Each row starts from a fresh default state, and each step's result is the next step's input,
    // so event order matters. Only the final reason is compared, as int so that a mismatch prints
    // numbers.
    FallbackState state;
    for (PageEvent event : events)
        state = nextFallbackState(state, event);
    QCOMPARE(int(state.shown), int(shown));
}

QTEST_APPLESS_MAIN(TestScreenRules)
#include "tst_screenrules.moc"
