// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "frameless/framelessrules.h"
#include "frameless/nativeeventrules.h"
#include "frameless/systemdragrules.h"

#include "kavritest.h"

using namespace Kavri;

// Checks the frameless rules as plain functions of numbers, without opening a window. Each test
// comes as a table and a body: the table declares typed columns and adds named rows, and the body
// runs once per row, fetches the values and compares the function's result with the written-out
// answer. The maximise-button test alone carries state from one call to the next. The metatype
// declarations let Qt::Edges and QMargins be used as column types.
Q_DECLARE_METATYPE(Qt::Edges)
Q_DECLARE_METATYPE(QMargins)

class TestFramelessRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundsHalvesUp_data();
    void roundsHalvesUp();
    void convertsNativeToLogical_data();
    void convertsNativeToLogical();
    void decodesCursorFromLParam_data();
    void decodesCursorFromLParam();
    void classifiesBorderBands_data();
    void classifiesBorderBands();
    void derivesMaximisedMargins_data();
    void derivesMaximisedMargins();
    void convertsMarginsAndExtents_data();
    void convertsMarginsAndExtents();
    void turnsMaximizeButtonPressesIntoClicks_data();
    void turnsMaximizeButtonPressesIntoClicks();
    void namesTheWindowManagersDirection_data();
    void namesTheWindowManagersDirection();
    void pairsClicksAsQtDoes_data();
    void pairsClicksAsQtDoes();
};

void TestFramelessRules::roundsHalvesUp_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("2.5") << 2.5 << 3;
    QTest::newRow("-2.5") << -2.5 << -2;
    QTest::newRow("-2.6") << -2.6 << -3;
    QTest::newRow("-0.5") << -0.5 << 0;
    QTest::newRow("-0.4") << -0.4 << 0;
    QTest::newRow("-1.5") << -1.5 << -1;
    QTest::newRow("200.67") << 602.0 / 3.0 << 201;
    QTest::newRow("0.49") << 0.49 << 0;
}

void TestFramelessRules::roundsHalvesUp()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(roundHalfUp(value), expected);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6's qRound takes negative halves away from zero instead.
    QCOMPARE(roundHalfUp(value), qRound(value));
#endif
}

// The distance from the screen's top-left corner is divided by the ratio, rounded and added back
// to the corner. On the second screen 2220 - 1920 = 300, 300 / 1.5 = 200 and 1920 + 200 = 2120.
void TestFramelessRules::convertsNativeToLogical_data()
{
    QTest::addColumn<QPoint>("native");
    QTest::addColumn<bool>("haveScreen");
    QTest::addColumn<QPoint>("screenTopLeft");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("second screen") << QPoint(2220, 15) << true << QPoint(1920, 0) << 1.5 << QPoint(2120, 10);
    QTest::newRow("quotient 200.67") << QPoint(2221, 15) << true << QPoint(1920, 0) << 1.5 << QPoint(2121, 10);
    // -5 / 2 is -2.5 and rounds to -2, giving 1918, while 15 / 2 is 7.5 and rounds to 8. Both
    // halves move the same way, so steps stay even across the screen's edge.
    QTest::newRow("left of the screen") << QPoint(1915, 15) << true << QPoint(1920, 0) << 2.0 << QPoint(1918, 8);
    QTest::newRow("negative half") << QPoint(1915, -5) << true << QPoint(1920, 0) << 2.0 << QPoint(1918, -2);
    // The corner lies at y = -1080, so the division applies to 80 and not to -1000: 80 / 1.25 =
    // 64, and -1080 + 64 = -1016.
    QTest::newRow("screen above") << QPoint(100, -1000) << true << QPoint(0, -1080) << 1.25 << QPoint(80, -1016);
    QTest::newRow("ratio 1") << QPoint(-7, 33) << true << QPoint(0, 0) << 1.0 << QPoint(-7, 33);
    // Without a screen the native point is returned as it is, and the corner and ratio in the row
    // must have no effect.
    QTest::newRow("no screen") << QPoint(2221, 15) << false << QPoint(1920, 0) << 1.5 << QPoint(2221, 15);
}

void TestFramelessRules::convertsNativeToLogical()
{
    QFETCH(QPoint, native);
    QFETCH(bool, haveScreen);
    QFETCH(QPoint, screenTopLeft);
    QFETCH(double, ratio);
    QFETCH(QPoint, expected);
    const FramePoint p = nativeToLogical(native.x(), native.y(), haveScreen,
                                         {screenTopLeft.x(), screenTopLeft.y()}, ratio);
    QCOMPARE(QPoint(p.x, p.y), expected);
}

// x sits in the low 16 bits and y in the next 16, both signed. 0x012C0190 splits into 0x0190 = 400
// and 0x012C = 300.
void TestFramelessRules::decodesCursorFromLParam_data()
{
    QTest::addColumn<qint64>("lParam");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("positive") << qint64(0x012C0190) << QPoint(400, 300);
    QTest::newRow("negative x") << qint64(0x012CFFFE) << QPoint(-2, 300);
    // A 64-bit LPARAM arrives sign-extended when y is negative.
    QTest::newRow("negative y") << qint64(int32_t(0xFFFB000A)) << QPoint(10, -5);
    // This value is not sign-extended, unlike the row above, yet y must still come out negative:
    // bits above the lower 32 do not count.
    QTest::newRow("extremes") << qint64(0x80007FFF) << QPoint(32767, -32768);
}

void TestFramelessRules::decodesCursorFromLParam()
{
    QFETCH(qint64, lParam);
    QFETCH(QPoint, expected);
    const FramePoint p = cursorFromLParam(std::intptr_t(lParam));
    QCOMPARE(QPoint(p.x, p.y), expected);
}

// On an 800 by 600 window the left and top bands take coordinates below 4, the right band those
// above 796 and the bottom band those above 596. Points beyond the window, such as x = -2 or y =
// 650, still count.
void TestFramelessRules::classifiesBorderBands_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("local");
    QTest::addColumn<int>("code");
    QTest::addColumn<Qt::Edges>("edges");

    const QSize big(800, 600);
    QTest::newRow("top left") << big << QPoint(3, 3) << WindowsCodes::HitTopLeft << (Qt::TopEdge | Qt::LeftEdge);
    QTest::newRow("bottom left") << big << QPoint(0, 597) << WindowsCodes::HitBottomLeft << (Qt::BottomEdge | Qt::LeftEdge);
    QTest::newRow("top right") << big << QPoint(797, 0) << WindowsCodes::HitTopRight << (Qt::TopEdge | Qt::RightEdge);
    QTest::newRow("bottom right") << big << QPoint(797, 597) << WindowsCodes::HitBottomRight << (Qt::BottomEdge | Qt::RightEdge);
    QTest::newRow("left outside") << big << QPoint(-2, 300) << WindowsCodes::HitLeft << Qt::Edges(Qt::LeftEdge);
    QTest::newRow("right") << big << QPoint(797, 300) << WindowsCodes::HitRight << Qt::Edges(Qt::RightEdge);
    QTest::newRow("top") << big << QPoint(400, 2) << WindowsCodes::HitTop << Qt::Edges(Qt::TopEdge);
    QTest::newRow("bottom") << big << QPoint(400, 597) << WindowsCodes::HitBottom << Qt::Edges(Qt::BottomEdge);
    QTest::newRow("below outside") << big << QPoint(400, 650) << WindowsCodes::HitBottom << Qt::Edges(Qt::BottomEdge);
    QTest::newRow("right inner edge") << big << QPoint(796, 300) << 0 << Qt::Edges();
    QTest::newRow("bottom inner edge") << big << QPoint(400, 596) << 0 << Qt::Edges();
    QTest::newRow("inner corner") << big << QPoint(4, 4) << 0 << Qt::Edges();

    // Bands of both sides overlap: left and top win.
    QTest::newRow("narrow both bands") << QSize(6, 600) << QPoint(3, 300) << WindowsCodes::HitLeft << Qt::Edges(Qt::LeftEdge);
    QTest::newRow("narrow top") << QSize(6, 600) << QPoint(3, 1) << WindowsCodes::HitTopLeft << (Qt::TopEdge | Qt::LeftEdge);
    QTest::newRow("narrow bottom") << QSize(6, 600) << QPoint(3, 598) << WindowsCodes::HitBottomLeft << (Qt::BottomEdge | Qt::LeftEdge);
    // At width 6 the left band is x < 4 and the right band x > 2. They share x = 3, and x = 5 is
    // left to the right band.
    QTest::newRow("narrow right only") << QSize(6, 600) << QPoint(5, 300) << WindowsCodes::HitRight << Qt::Edges(Qt::RightEdge);
    QTest::newRow("one pixel wide") << QSize(1, 600) << QPoint(0, 300) << WindowsCodes::HitLeft << Qt::Edges(Qt::LeftEdge);
    QTest::newRow("short both bands") << QSize(800, 5) << QPoint(400, 2) << WindowsCodes::HitTop << Qt::Edges(Qt::TopEdge);
    QTest::newRow("tiny right") << QSize(6, 6) << QPoint(5, 3) << WindowsCodes::HitTopRight << (Qt::TopEdge | Qt::RightEdge);
}

void TestFramelessRules::classifiesBorderBands()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, local);
    QFETCH(int, code);
    QFETCH(Qt::Edges, edges);
    const FrameEdges found = frameEdgesAt(local.x(), local.y(), size.width(), size.height());
    // The cast works as long as the frame edge bits have the same values as Qt::Edge.
    QCOMPARE(Qt::Edges(int(found)), edges);
    QCOMPARE(hitTestCodeForEdges(found), code);
    QCOMPARE(hitTestBand(local.x(), local.y(), size.width(), size.height()), code);
}

void TestFramelessRules::derivesMaximisedMargins_data()
{
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<QRect>("adjusted"); // left, top, right, bottom in x1, y1, x2, y2
    QTest::addColumn<QMargins>("expected");
    // The two-point constructor stores the corners as given, so right() and bottom() return 8
    // unchanged; a rectangle built from a size would be off by one.
    QTest::newRow("standard frame") << true << QRect(QPoint(-8, -31), QPoint(8, 8)) << QMargins(8, 8, 8, 8);
    // Four different numbers show where each margin comes from: left 5 and right 6 from their own
    // sides, top and bottom 7 from the bottom. The 30 at the top includes the caption and must not
    // show up.
    QTest::newRow("top takes bottom") << true << QRect(QPoint(-5, -30), QPoint(6, 7)) << QMargins(5, 7, 6, 7);
    QTest::newRow("not zoomed") << false << QRect(QPoint(-8, -31), QPoint(8, 8)) << QMargins(0, 0, 0, 0);
}

void TestFramelessRules::derivesMaximisedMargins()
{
    QFETCH(bool, zoomed);
    QFETCH(QRect, adjusted);
    QFETCH(QMargins, expected);
    const FrameMargins m = maximisedMargins(
        zoomed, {adjusted.left(), adjusted.top(), adjusted.right(), adjusted.bottom()});
    QCOMPARE(QMargins(m.left, m.top, m.right, m.bottom), expected);
}

// Margins divide by the ratio and round up, extents multiply and round to nearest. For 8 at 150%
// the margin is 5.33, so 6; rounding to 5 would cover 7.5 of the 8 native pixels. The extent is
// 12.
void TestFramelessRules::convertsMarginsAndExtents_data()
{
    QTest::addColumn<int>("native");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("logicalMargin"); // rounded up
    QTest::addColumn<int>("extent");        // of the same number taken as logical
    QTest::newRow("100%") << 8 << 1.0 << 8 << 8;
    QTest::newRow("150% exact") << 6 << 1.5 << 4 << 9;
    QTest::newRow("150% up") << 8 << 1.5 << 6 << 12;
    QTest::newRow("125%") << 4 << 1.25 << 4 << 5;
    QTest::newRow("175% half up") << 7 << 1.75 << 4 << 12;
    QTest::newRow("200%") << 7 << 2.0 << 4 << 14;
    QTest::newRow("zero") << 0 << 1.5 << 0 << 0;
}

void TestFramelessRules::convertsMarginsAndExtents()
{
    QFETCH(int, native);
    QFETCH(double, ratio);
    QFETCH(int, logicalMargin);
    QFETCH(int, extent);
    const FrameMargins m = logicalMargins({native, native, native, native}, ratio);
    QCOMPARE(QMargins(m.left, m.top, m.right, m.bottom),
             QMargins(logicalMargin, logicalMargin, logicalMargin, logicalMargin));
    QCOMPARE(nativeExtent(native, ratio), extent);
}

using ButtonAction = MaximizeButtonAction;
Q_DECLARE_METATYPE(ButtonAction)

void TestFramelessRules::turnsMaximizeButtonPressesIntoClicks_data()
{
    // Each step: a message and its wParam, the hit-test code for the
    // non-client ones, key flags for WM_LBUTTONUP.
    using Steps = QVector<QPair<unsigned, quint64>>;
    using Actions = QVector<ButtonAction>;
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<Actions>("actions");

    const quint64 button = WindowsCodes::HitMaxButton, caption = WindowsCodes::HitCaption;
    const auto down = [](quint64 hit) { return qMakePair(WindowsCodes::MsgNcLButtonDown, hit); };
    const auto up = [](quint64 hit) { return qMakePair(WindowsCodes::MsgNcLButtonUp, hit); };
    using A = ButtonAction;

    QTest::newRow("click maximises") << Steps{down(button), up(button)} << false
                                     << Actions{A::Swallow, A::Maximize};
    QTest::newRow("click restores") << Steps{down(button), up(button)} << true
                                    << Actions{A::Swallow, A::Restore};
    // Windows sends the second press as a double-click message in place of a button-down, so it
    // has to start a press too. The second action is Maximize again because zoomed stays fixed
    // within a row.
    QTest::newRow("double-click is two clicks")
        << Steps{down(button), up(button), {WindowsCodes::MsgNcLButtonDblClk, button}, up(button)} << false
        << Actions{A::Swallow, A::Maximize, A::Swallow, A::Maximize};
    QTest::newRow("release without press") << Steps{up(button)} << false << Actions{A::Swallow};
    // A release on the caption ends the press, which shows in the third step: the release over the
    // button no longer counts as a click.
    QTest::newRow("released on the caption")
        << Steps{down(button), up(caption), up(button)} << false
        << Actions{A::Swallow, A::NotHandled, A::Swallow};
    // MK_LBUTTON | MK_CONTROL happens to equal HTMAXBUTTON; it is no hit code.
    QTest::newRow("released in the page")
        << Steps{down(button), {WindowsCodes::MsgLButtonUp, 9}, up(button)} << false
        << Actions{A::Swallow, A::NotHandled, A::Swallow};
    QTest::newRow("caption untouched") << Steps{down(caption), up(caption)} << false
                                       << Actions{A::NotHandled, A::NotHandled};
    QTest::newRow("pressed elsewhere") << Steps{down(caption), up(button)} << false
                                       << Actions{A::NotHandled, A::Swallow};
    // Hit tests and mouse moves arrive between a real press and its release, so they must pass
    // through without clearing the press.
    QTest::newRow("other messages keep the press")
        << Steps{down(button), {WindowsCodes::MsgNcHitTest, 0}, {0x00A0u /* WM_NCMOUSEMOVE */, caption}, up(button)}
        << false << Actions{A::Swallow, A::NotHandled, A::NotHandled, A::Maximize};
}

void TestFramelessRules::turnsMaximizeButtonPressesIntoClicks()
{
    using Steps = QVector<QPair<unsigned, quint64>>;
    // The alias is needed here: QFETCH is a macro, and the comma inside QPair<unsigned, quint64>
    // would split its arguments.
    QFETCH(Steps, steps);
    QFETCH(bool, zoomed);
    QFETCH(QVector<ButtonAction>, actions);

    bool pressed = false;
    for (int i = 0; i < steps.size(); ++i) {
        const MaximizeButtonStep step = maximizeButtonStep(steps[i].first, steps[i].second, pressed, zoomed);
        QVERIFY2(step.action == actions[i], qPrintable(QStringLiteral("step %1").arg(i)));
        // The rule gets its state from the caller, who hands the returned flag back in with the
        // next message. Dropping this line would turn each release into one without a press.
        pressed = step.pressed;
    }
}

// The numbers are those of _NET_WM_MOVERESIZE, running clockwise from 0 at the top left to 7 at
// the left; 8, for no edge at all, means move.
void TestFramelessRules::namesTheWindowManagersDirection_data()
{
    QTest::addColumn<unsigned>("edges");
    QTest::addColumn<int>("direction");
    QTest::newRow("move") << 0u << 8;
    QTest::newRow("top-left") << unsigned(TopFrameEdge | LeftFrameEdge) << 0;
    QTest::newRow("top") << unsigned(TopFrameEdge) << 1;
    QTest::newRow("top-right") << unsigned(TopFrameEdge | RightFrameEdge) << 2;
    QTest::newRow("right") << unsigned(RightFrameEdge) << 3;
    QTest::newRow("bottom-right") << unsigned(BottomFrameEdge | RightFrameEdge) << 4;
    QTest::newRow("bottom") << unsigned(BottomFrameEdge) << 5;
    QTest::newRow("bottom-left") << unsigned(BottomFrameEdge | LeftFrameEdge) << 6;
    QTest::newRow("left") << unsigned(LeftFrameEdge) << 7;
}

void TestFramelessRules::namesTheWindowManagersDirection()
{
    QFETCH(unsigned, edges);
    QFETCH(int, direction);
    QCOMPARE(netWmMoveResizeDirection(edges), direction);
}

// The time limit is exclusive and the distance inclusive: 399 ms pairs and 400 ms does not, while
// a distance of 5 pairs and 6 does not.
void TestFramelessRules::pairsClicksAsQtDoes_data()
{
    QTest::addColumn<ulong>("time");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("pair");
    // The first press: at 1000 ms, at (100, 20); interval 400 ms, distance 5.
    QTest::newRow("quick, same place") << 1200ul << QPoint(100, 20) << true;
    QTest::newRow("just in time") << 1399ul << QPoint(100, 20) << true;
    QTest::newRow("at the interval") << 1400ul << QPoint(100, 20) << false;
    // Each axis is measured by itself. This point is 5 away on both, about 7 in a straight line,
    // and still pairs.
    QTest::newRow("at the distance") << 1100ul << QPoint(105, 15) << true;
    QTest::newRow("beyond the distance across") << 1100ul << QPoint(106, 20) << false;
    QTest::newRow("beyond the distance down") << 1100ul << QPoint(100, 26) << false;
    QTest::newRow("a clock that went back") << 900ul << QPoint(100, 20) << false;
}

void TestFramelessRules::pairsClicksAsQtDoes()
{
    QFETCH(ulong, time);
    QFETCH(QPoint, at);
    QFETCH(bool, pair);
    QCOMPARE(maySecondClick(1000, 100, 20, time, at.x(), at.y(), 400, 5), pair);
}

KAVRI_TEST_MAIN(TestFramelessRules)
#include "tst_framelessrules.moc"
