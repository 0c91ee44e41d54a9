// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The desktop services' decisions over plain values.

#include "services/instancemessage.h"
#include "services/notificationrules.h"
#include "services/windowplacement.h"

#include <QtTest/QtTest>

// Needed for the addColumn() and QFETCH uses below, which carry placements as metatype values.
Q_DECLARE_METATYPE(Kavri::WindowPlacement)

namespace {

using Kavri::ScreenArea;
using Kavri::WindowPlacement;

// Two screens side by side, each with a 40 px panel at its top.
const ScreenArea left{QStringLiteral("DP-1"), QRect(0, 40, 1920, 1040)};
// Starts where the left screen ends. Its usable area spans x 1920 to 3199 and y 40 to 1023, the
// limits behind the moved positions expected below.
const ScreenArea right{QStringLiteral("HDMI-1"), QRect(1920, 40, 1280, 984)};

} // namespace

namespace QTest {
// Lets a failed QCOMPARE print both placements, for example "2000,100 640x480 maximized on
// HDMI-1". QTest frees the text with delete[], which is why it comes from qstrdup().
template <>
char *toString(const WindowPlacement &placement)
{
    return qstrdup(QStringLiteral("%1,%2 %3x%4%5 on %6")
                       .arg(placement.normal.x())
                       .arg(placement.normal.y())
                       .arg(placement.normal.width())
                       .arg(placement.normal.height())
                       .arg(placement.maximized ? QStringLiteral(" maximized") : QString())
                       .arg(placement.screen)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestDesktopRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placement_data();
    void placement();
    void notificationRate_data();
    void notificationRate();
    void handOffInPieces_data();
    void handOffInPieces();
};

// Each row gives a saved placement, whether the right screen is connected, and the placement to
// expect. The left screen is connected in all rows and serves as the primary.
void TestDesktopRules::placement_data()
{
    QTest::addColumn<WindowPlacement>("saved");
    QTest::addColumn<bool>("rightThere");
    QTest::addColumn<WindowPlacement>("placed");

    // The default 800x600 is centred in the usable area, not the whole screen: x is (1920 - 800) /
    // 2 = 560, y is 40 + (1040 - 600) / 2 = 260.
    QTest::newRow("nothing saved: centred on the primary")
        << WindowPlacement{} << true << WindowPlacement{QRect(560, 260, 800, 600), false, left.name};
    QTest::newRow("its screen, as it was")
        << WindowPlacement{QRect(2000, 100, 640, 480), false, right.name} << true
        << WindowPlacement{QRect(2000, 100, 640, 480), false, right.name};
    QTest::newRow("maximised stays so, normal geometry kept")
        << WindowPlacement{QRect(2000, 100, 640, 480), true, right.name} << true
        << WindowPlacement{QRect(2000, 100, 640, 480), true, right.name};
    // Moved just far enough to fit, with its size kept: x is 1920 + 1280 - 640 = 2560, y is 40 +
    // 984 - 480 = 544.
    QTest::newRow("its screen, partly off it: moved inside")
        << WindowPlacement{QRect(2900, 900, 640, 480), false, right.name} << true
        << WindowPlacement{QRect(2560, 544, 640, 480), false, right.name};
    QTest::newRow("under the panel: moved below it")
        << WindowPlacement{QRect(100, 0, 640, 480), false, left.name} << true
        << WindowPlacement{QRect(100, 40, 640, 480), false, left.name};
    // The size is cut to 1280x984 first; at that size only the area's own corner, 1920,40, is left
    // as a position.
    QTest::newRow("larger than its screen: shrunk to it")
        << WindowPlacement{QRect(1920, 0, 3000, 2000), false, right.name} << true
        << WindowPlacement{QRect(1920, 40, 1280, 984), false, right.name};
    // The saved size survives, the position does not: x is (1920 - 640) / 2 = 640, y is 40 + (1040
    // - 480) / 2 = 320.
    QTest::newRow("screen gone: centred on the primary, maximised there")
        << WindowPlacement{QRect(2000, 100, 640, 480), true, right.name} << false
        << WindowPlacement{QRect(640, 320, 640, 480), true, left.name};
    // The window spans x 1700 to 2339, 220 px over the left screen and 420 over the right. The
    // right one wins, and x moves to its edge at 1920.
    QTest::newRow("screen gone, but over another: stays, moved inside")
        << WindowPlacement{QRect(1700, 100, 640, 480), false, QStringLiteral("gone")} << true
        << WindowPlacement{QRect(1920, 100, 640, 480), false, right.name};
    // Here 120 px lie on the left screen and 520 on the right. The unknown name does not matter,
    // since the overlap decides.
    QTest::newRow("screen renamed: the one holding most of it")
        << WindowPlacement{QRect(1800, 100, 640, 480), false, QStringLiteral("DP-2")} << true
        << WindowPlacement{QRect(1920, 100, 640, 480), false, right.name};
    // No overlap with either screen, so the window is centred as if its screen were gone.
    QTest::newRow("far away on no screen: the primary")
        << WindowPlacement{QRect(-9000, -9000, 640, 480), false, QStringLiteral("gone")} << true
        << WindowPlacement{QRect(640, 320, 640, 480), false, left.name};
    // The saved rectangle covers both usable areas completely. The left is the larger, 1920x1040
    // against 1280x984, so it is chosen and the window shrinks to it.
    QTest::newRow("from a large screen that is gone onto a small one")
        << WindowPlacement{QRect(0, 0, 3840, 2160), false, QStringLiteral("gone")} << true
        << WindowPlacement{QRect(0, 40, 1920, 1040), false, left.name};
}

// Saved geometry against the screens of now: the geometry to use.
void TestDesktopRules::placement()
{
    QFETCH(WindowPlacement, saved);
    QFETCH(bool, rightThere);
    QFETCH(WindowPlacement, placed);
    // Order matters: the first screen is the one the rows call the primary.
    std::vector<ScreenArea> screens{left};
    if (rightThere)
        screens.push_back(right);
    // The last argument is the size for a window with nothing saved.
    QCOMPARE(Kavri::placeWindow(saved, screens, QSize(800, 600)), placed);
}

// Each row lists call times in milliseconds and, at the same index, whether that call is admitted.
void TestDesktopRules::notificationRate_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<bool>>("admitted");
    using Rate = Kavri::NotificationRate;
    QList<qint64> burst;
    QList<bool> tenThenNo;
    // Runs to Burst inclusive, which makes one call more than is allowed at time 0; only that last
    // one is refused.
    for (std::size_t i = 0; i <= Rate::Burst; ++i) {
        burst << 0;
        tenThenNo << (i < Rate::Burst);
    }
    QTest::newRow("a burst: the eleventh refused") << burst << tenThenNo;
    // Fixes the edge of the window: a call at Window - 1 is still refused, one at exactly Window
    // is admitted because the calls at 0 no longer count.
    QTest::newRow("the window passes: room again")
        << (QList<qint64>(burst) << Rate::Window - 1 << Rate::Window)
        << (QList<bool>(tenThenNo) << false << true);
    // Calls spaced at Window / Burst sit exactly on the limit. With ten calls in ten seconds that
    // is one every 1000 ms, and the call at 10000 takes the place of the one at 0.
    QList<qint64> steady;
    QList<bool> all;
    for (int i = 0; i < 30; ++i) {
        steady << i * (Rate::Window / qint64(Rate::Burst));
        all << true;
    }
    QTest::newRow("one per second, forever") << steady << all;
    // A refusal does not count: refusing does not prolong the wait.
    QTest::newRow("refused calls take no room")
        << (QList<qint64>(burst) << 5000 << 6000 << Rate::Window)
        << (QList<bool>(tenThenNo) << false << false << true);
}

void TestDesktopRules::notificationRate()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QList<bool>, admitted);
    // One object must see the whole sequence, as each decision depends on the calls admitted
    // before. Times are passed in, so the test does not wait.
    Kavri::NotificationRate rate;
    QList<bool> got;
    for (qint64 time : times)
        got << rate.admit(time);
    QCOMPARE(got, admitted);
}

void TestDesktopRules::handOffInPieces_data()
{
    QTest::addColumn<int>("piece");
    QTest::newRow("a byte at a time") << 1;
    QTest::newRow("three at a time") << 3;
    // More than the frame's length, so the loop in handOffInPieces() runs once with the whole
    // frame.
    QTest::newRow("all at once") << 1000000;
}

// A start arrives in pieces, as a socket may deliver it; each piece before
// the last asks for more.
void TestDesktopRules::handOffInPieces()
{
    QFETCH(int, piece);
    // The accented name shows that text outside ASCII survives both the encoding and the cuts.
    const Kavri::HandOff sent{{QStringLiteral("app"), QStringLiteral("--open"), QStringLiteral("\u00e9t\u00e9.txt")},
                              QStringLiteral("/home/u")};
    const QByteArray frame = Kavri::encodeHandOff(sent);
    Kavri::HandOffReader reader;
    for (int at = 0; at < frame.size(); at += piece) {
        const auto state = reader.feed(frame.mid(at, piece));
        // Complete may come only with the last byte. With a frame of 10 bytes and pieces of 3, the
        // feeds at 0, 3 and 6 need more, and the one at 9 completes it with a single byte.
        QCOMPARE(state, at + piece >= frame.size() ? Kavri::HandOffReader::State::Complete
                                                   : Kavri::HandOffReader::State::NeedMore);
    }
    // Read only after the loop has seen Complete.
    QCOMPARE(reader.message().arguments, sent.arguments);
    QCOMPARE(reader.message().directory, sent.directory);
}

QTEST_APPLESS_MAIN(TestDesktopRules)
#include "tst_desktoprules.moc"
