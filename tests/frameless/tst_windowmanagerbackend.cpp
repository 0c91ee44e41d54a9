// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The helper's own moving and resizing on a display without a window manager,
// where every system move and resize is refused: run it on a display of its
// own (see CMakeLists.txt). tst_systemmove_wm covers the accepted side.

#include <kavri/qframelesshelper.h>

#include "kavritest.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

// What the page's render widget would see.
class PageStub : public QWidget
{
public:
    // A copy by value, since the QMouseEvent is gone once event() returns. Positions are the
    // page's own, which equal the host's because init() puts the page at 0,0.
    struct Seen {
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        QPoint pos;
        Qt::KeyboardModifiers modifiers;
    };

    explicit PageStub(QWidget *parent)
        : QWidget(parent)
    {
        // Without tracking a widget gets moves only while a button is down, and the hover moves
        // the tests count would not be recorded.
        setMouseTracking(true);
        // Differs from the resize shapes, so the window's cursor tells whether the page or a
        // resize band has the pointer.
        setCursor(Qt::IBeamCursor);
    }

    // In order of arrival. enterAt() empties it, so a test compares only what it caused itself.
    QList<Seen> seen;

    // Lets a test compare the whole sequence at once, which catches surplus events as well as
    // missing ones.
    QList<QEvent::Type> types() const
    {
        QList<QEvent::Type> out;
        for (const Seen &s : seen)
            out.append(s.type);
        return out;
    }

protected:
    // Records first and then passes the event on, so it counts as seen whether or not QWidget
    // accepts it. Events other than these four mouse types leave no entry.
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            seen.append({event->type(), mouse->button(), mouse->buttons(), mouse->pos(), mouse->modifiers()});
            break;
        }
        default:
            break;
        }
        return QWidget::event(event);
    }
};

// A bar along the top with a button in it, as a page reports them; unlike the
// view it keeps its regions after a false answer.
class TitleBar : public QWidget
{
    Q_OBJECT
public:
    // Not owned. This object outlives the hosts, so init() points it at the new one each time;
    // checkTitleBar() uses it without a null check.
    QWidget *view = nullptr;
    QRect bar{0, 0, 800, 40};
    // Covers x 700 to 759 and y 5 to 34, so (720, 20) is in the bar but not title bar.
    QRect button{700, 5, 60, 30};
    // Global positions as they came in, which shows both how often the helper asked and in which
    // coordinates.
    QList<QPoint> asked;

public Q_SLOTS:
    // Notes the question before answering it. With the host at (100, 80), a global (300, 100) maps
    // to (200, 20) and is title bar; (720, 20) falls on the button and (400, 300) below the bar,
    // so both give false.
    bool checkTitleBar(QPoint pos)
    {
        asked.append(pos);
        const QPoint local = view->mapFromGlobal(pos);
        return bar.contains(local) && !button.contains(local);
    }
};

const QPoint Inside(400, 300);

} // namespace

// The tests send mouse events to the native window and compare three things: what the page
// recorded, what the title bar was asked, and which cursor the window shows.
class TestWindowManagerBackend : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each data row, so no row inherits a cursor, a
    // window state or a pending press from the one before.
    void init();
    void cleanup();

    void hoverShowsResizeCursor_data();
    void hoverShowsResizeCursor();
    void bandsOnlyWhenResizable_data();
    void bandsOnlyWhenResizable();
    void pressesOffTheTitleBarReachThePage_data();
    void pressesOffTheTitleBarReachThePage();
    void heldBackClickNeverReachesThePage_data();
    void heldBackClickNeverReachesThePage();
    void refusedDragHandsThePressToThePage_data();
    void refusedDragHandsThePressToThePage();
    void doubleClicks_data();
    void doubleClicks();
    void destroyingTheHelperRestoresTheWindow();

private:
    // Events sent to the QWindow take the way real input takes; sent to the page widget they would
    // be delivered to it directly. Null until the host has its native window, hence only usable
    // after show().
    QWindow *window() const { return host->windowHandle(); }
    QPoint global(QPoint local) const { return host->mapToGlobal(local); }
    void enterAt(QPoint local);

    std::unique_ptr<QWidget> host;
    std::unique_ptr<QFramelessHelper> helper;
    TitleBar titleBar;
    // Owned by the host as its child, so it dangles from cleanup() until the next init().
    PageStub *page = nullptr;
};

void TestWindowManagerBackend::init()
{
    host = std::make_unique<QWidget>();
    page = new PageStub(host.get());
    titleBar.view = host.get();
    titleBar.asked.clear();
    helper = std::make_unique<QFramelessHelper>(host.get(), &titleBar);
    host->setGeometry(100, 80, 800, 600);
    page->setGeometry(0, 0, 800, 600);
    host->show();
    // The native window must be up before window() or a global position is used.
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    // The tests use fixed points such as x 799 for the last column, so another size has to fail
    // here and not later as a puzzling cursor or event mismatch.
    QCOMPARE(host->size(), QSize(800, 600));
}

void TestWindowManagerBackend::cleanup()
{
    // The helper works on the host, so it goes first. After destroyingTheHelperRestoresTheWindow()
    // it is already null and this does nothing.
    helper.reset();
    host.reset();
}

// The pointer arrives over the page first, as it does from outside the window.
void TestWindowManagerBackend::enterAt(QPoint local)
{
    QTest::mouseMove(window(), Inside);
    // Waits until the page's cursor is in force, so that a resize shape seen later can only come
    // from the move that follows.
    QTRY_COMPARE(window()->cursor().shape(), Qt::IBeamCursor);
    QTest::mouseMove(window(), local);
    page->seen.clear();
}

void TestWindowManagerBackend::hoverShowsResizeCursor_data()
{
    QTest::addColumn<QPoint>("local");
    QTest::addColumn<int>("shape");

    // The host spans x 0 to 799 and y 0 to 599. The rows take both the outermost pixels and the
    // innermost ones of the bands: 3 on the near sides, 797 and 597 on the far sides.
    QTest::newRow("left") << QPoint(0, 300) << int(Qt::SizeHorCursor);
    QTest::newRow("right") << QPoint(799, 300) << int(Qt::SizeHorCursor);
    QTest::newRow("top") << QPoint(400, 3) << int(Qt::SizeVerCursor);
    QTest::newRow("bottom") << QPoint(400, 597) << int(Qt::SizeVerCursor);
    QTest::newRow("top-left") << QPoint(3, 3) << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-right") << QPoint(797, 597) << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right") << QPoint(797, 0) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-left") << QPoint(0, 597) << int(Qt::SizeBDiagCursor);
}

void TestWindowManagerBackend::hoverShowsResizeCursor()
{
    QFETCH(QPoint, local);
    QFETCH(int, shape);

    enterAt(local);
    QCOMPARE(int(window()->cursor().shape()), shape);
    QVERIFY2(page->seen.isEmpty(), "band moves are the frame's, not the page's");

    // Just inside the bands the page has the pointer and its own cursor again.
    const QPoint inner(qBound(4, local.x(), 796), qBound(4, local.y(), 596));
    // The clamp gives the nearest point off the bands: (0, 300) becomes (4, 300) and (797, 597)
    // becomes (796, 596). For the top rows that point lies in the title bar, so this also checks
    // that hovering over the bar stays the page's.
    QTest::mouseMove(window(), inner);
    QCOMPARE(window()->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(page->types(), QList<QEvent::Type>{QEvent::MouseMove});
    QCOMPARE(page->seen.first().pos, inner);
}

void TestWindowManagerBackend::bandsOnlyWhenResizable_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("maximised") << QStringLiteral("maximised");
    QTest::newRow("full screen") << QStringLiteral("fullscreen");
    QTest::newRow("fixed size") << QStringLiteral("fixed");
}

// The top band is then title bar like the rest of the bar, the others page.
void TestWindowManagerBackend::bandsOnlyWhenResizable()
{
    QFETCH(QString, how);
    if (how == QLatin1String("maximised"))
        host->setWindowState(Qt::WindowMaximized);
    else if (how == QLatin1String("fullscreen"))
        host->setWindowState(Qt::WindowFullScreen);
    else
        host->setFixedSize(host->size());
    // Without a window manager the size stays, so the same points apply.
    QTRY_COMPARE(host->size(), QSize(800, 600));

    // Stops ten pixels short of the point under test, so that the next move really changes the
    // position and is the one MouseMove expected below.
    enterAt(QPoint(0, 310));
    QTest::mouseMove(window(), QPoint(0, 300));
    QCOMPARE(window()->cursor().shape(), Qt::IBeamCursor);
    QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(0, 300));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(0, 300));
    QCOMPARE(page->types(), (QList<QEvent::Type>{QEvent::MouseMove, QEvent::MouseButtonPress,
                                                 QEvent::MouseButtonRelease}));

    page->seen.clear();
    titleBar.asked.clear();
    // In a resizable window y 1 belongs to the top band and the title bar would not be asked; here
    // it must be asked exactly once.
    QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(400, 1));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(400, 1));
    QCOMPARE(titleBar.asked, QList<QPoint>{global(QPoint(400, 1))});
    // The press comes at a new position, so Qt delivers a move ahead of it. The page gets that
    // move but neither the press nor the release.
    QCOMPARE(page->types(), QList<QEvent::Type>{QEvent::MouseMove});
}

void TestWindowManagerBackend::pressesOffTheTitleBarReachThePage_data()
{
    QTest::addColumn<QPoint>("local");
    // The rows get the same false answer for different reasons: this point is cut out of the bar,
    // the other lies below it.
    QTest::newRow("button in the bar") << QPoint(720, 20);
    QTest::newRow("content") << Inside;
}

void TestWindowManagerBackend::pressesOffTheTitleBarReachThePage()
{
    QFETCH(QPoint, local);
    enterAt(local);

    QTest::mousePress(window(), Qt::LeftButton, {}, local);
    QTest::mouseMove(window(), local + QPoint(30, 0));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, local + QPoint(30, 0));

    // One question for the whole drag: the press decides, and the move and release follow it
    // without asking again.
    QCOMPARE(titleBar.asked, QList<QPoint>{global(local)});
    QCOMPARE(page->types(), (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseMove,
                                                 QEvent::MouseButtonRelease}));
    QCOMPARE(page->seen[0].pos, local);
    QCOMPARE(page->seen[1].buttons, Qt::MouseButtons(Qt::LeftButton));
    QCOMPARE(page->seen[2].pos, local + QPoint(30, 0));
    // A drag that began on the page must not carry the window along.
    QCOMPARE(host->pos(), QPoint(100, 80));
}

void TestWindowManagerBackend::heldBackClickNeverReachesThePage_data()
{
    QTest::addColumn<QPoint>("local");
    // How often the title bar is asked. On the border it is 0, as the resize band claims the press
    // before the question comes up.
    QTest::addColumn<int>("questions");
    QTest::newRow("title bar") << QPoint(200, 20) << 1;
    QTest::newRow("border") << QPoint(798, 300) << 0;
}

void TestWindowManagerBackend::heldBackClickNeverReachesThePage()
{
    QFETCH(QPoint, local);
    QFETCH(int, questions);

    enterAt(local);
    QTest::mouseClick(window(), Qt::LeftButton, {}, local);
    QCOMPARE(titleBar.asked.size(), questions);
    if (questions)
        QCOMPARE(titleBar.asked.first(), global(local));
    // Without motion the held press never becomes a drag, and the release drops it instead of
    // handing it over late.
    QVERIFY(page->seen.isEmpty());

    // Nothing of it lingers: the next press elsewhere is the page's as usual.
    QTest::mouseMove(window(), Inside);
    // The move to the content is the page's too; dropping it leaves the click alone to compare.
    page->seen.clear();
    QTest::mouseClick(window(), Qt::LeftButton, {}, Inside);
    QCOMPARE(page->types(), (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
}

void TestWindowManagerBackend::refusedDragHandsThePressToThePage_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    // The title bar row moves by (10, 5), the other two by a single pixel that stays within the
    // bands, so there the smallest motion already has to start the resize.
    QTest::newRow("title bar") << QPoint(200, 20) << QPoint(210, 25);
    QTest::newRow("border") << QPoint(798, 300) << QPoint(799, 300);
    QTest::newRow("corner") << QPoint(1, 1) << QPoint(0, 2);
}

// No window manager here takes a drag: the page gets the press it was denied,
// as it was, ahead of the motion, and the rest of the drag as usual.
void TestWindowManagerBackend::refusedDragHandsThePressToThePage()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);

    enterAt(from);
    // Shift is there to be found again: a press handed over later must still carry the modifiers
    // it came with.
    QTest::mousePress(window(), Qt::LeftButton, Qt::ShiftModifier, from);
    QVERIFY(page->seen.isEmpty());

    QTest::mouseMove(window(), to);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::ShiftModifier, to);
    QCOMPARE(page->types(), (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseMove,
                                                 QEvent::MouseButtonRelease}));
    // The place of the press, (200, 20) in the first row, and not the (210, 25) where the pointer
    // was when it was handed over.
    QCOMPARE(page->seen[0].pos, from);
    QCOMPARE(page->seen[0].button, Qt::LeftButton);
    QCOMPARE(page->seen[0].modifiers, Qt::KeyboardModifiers(Qt::ShiftModifier));
    QCOMPARE(page->seen[1].pos, to);
    QCOMPARE(page->seen[1].buttons, Qt::MouseButtons(Qt::LeftButton));
    QCOMPARE(page->seen[2].pos, to);
    // A refused drag leaves the window where it was and as large as it was.
    QCOMPARE(host->geometry(), QRect(100, 80, 800, 600));
}

void TestWindowManagerBackend::doubleClicks_data()
{
    QTest::addColumn<QPoint>("local");
    QTest::addColumn<bool>("toggles");
    // Not simply the opposite of toggles: on the border the page sees nothing and the window does
    // not maximise either.
    QTest::addColumn<bool>("pageSees");
    QTest::newRow("title bar") << QPoint(200, 20) << true << false;
    QTest::newRow("border") << QPoint(798, 300) << false << false;
    QTest::newRow("button in the bar") << QPoint(720, 20) << false << true;
}

void TestWindowManagerBackend::doubleClicks()
{
    QFETCH(QPoint, local);
    QFETCH(bool, toggles);
    QFETCH(bool, pageSees);

    enterAt(local);
    QTest::mouseDClick(window(), Qt::LeftButton, {}, local);
    QCOMPARE(host->isMaximized(), toggles);
    // On the title bar the second double-click undoes the first; in the other rows the window was
    // not maximised and has to stay so.
    QTest::mouseDClick(window(), Qt::LeftButton, {}, local);
    QVERIFY(!host->isMaximized());
    QCOMPARE(page->types().contains(QEvent::MouseButtonDblClick), pageSees);
    QCOMPARE(page->seen.isEmpty(), !pageSees);

    // The release that ends the double-click leaves nothing pending.
    page->seen.clear();
    // A press still held back would turn this move into a drag and reach the page ahead of it, as
    // in refusedDragHandsThePressToThePage().
    QTest::mouseMove(window(), Inside);
    QCOMPARE(page->types(), QList<QEvent::Type>{QEvent::MouseMove});
}

void TestWindowManagerBackend::destroyingTheHelperRestoresTheWindow()
{
    enterAt(QPoint(0, 300));
    QCOMPARE(window()->cursor().shape(), Qt::SizeHorCursor);
    helper.reset();
    // The pointer has not moved since, so the helper's destruction itself must have given the page
    // its cursor back.
    QCOMPARE(window()->cursor().shape(), Qt::IBeamCursor);

    QTest::mouseMove(window(), QPoint(200, 20));
    page->seen.clear();
    // On the title bar, where the helper would have held the click back; now the page gets both
    // halves of it.
    QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(200, 20));
    QCOMPARE(page->types(), (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
}

KAVRI_TEST_MAIN(TestWindowManagerBackend)
#include "tst_windowmanagerbackend.moc"
