// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// A frameless window with a real page under a real window manager (openbox),
// the pointer driven by xdotool as a user would. Runs on a virtual display of
// its own (see CMakeLists.txt): it moves the pointer and the windows.

#include <kavri/qframelesshelper.h>
#include <kavri/webengineview.h>

#include "kavritest.h"
#include "pagescript.h"

#include <QtCore/QProcess>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QWebEnginePage>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace {

constexpr int PageTimeout = 30000;
const QRect Start(100, 100, 800, 600);
// Title bar: y 0 to 39 of the page; its button: x 680 to 759, y 5 to 34.
const QPoint InBar(200, 20);
const QPoint OnButton(720, 20);
const QPoint InContent(400, 300);
const QStringList DoubleClick{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                              QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")};

bool near(int actual, int expected, int slack)
{
    return qAbs(actual - expected) <= slack;
}

QString describe(const QRect &r)
{
    return QStringLiteral("(%1, %2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Counts what reaches the host window, ahead of the helper's own filter.
class WindowEvents : public QObject
{
public:
    int presses = 0;
    int moves = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        else if (event->type() == QEvent::MouseMove)
            ++moves;
        return false;
    }
};

} // namespace

class TestSystemMoveWm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void draggingTheTitleBarMovesTheWindow();
    void aDragFollowsThePointersWholeWay_data();
    void aDragFollowsThePointersWholeWay();
    void draggingABorderResizes_data();
    void draggingABorderResizes();
    void buttonInTheTitleBarIsThePages();
    void doubleClickingTheTitleBarMaximises();
    void doubleClickingABorderIsNoClick();

private:
    bool xdo(const QStringList &args);
    bool pointTo(QPoint local);
    // From the widget's geometry, which the test waits for: Qt 6's window
    // position can be stale until the window first moves (the backend copes).
    QPoint onScreen(QPoint local) const { return host->pos() + local; }
    bool moveTo(QPoint global);
    bool press();
    bool moveSeenTo(QPoint global);
    bool dragUntil(QPoint global, const std::function<bool()> &started);
    bool release();
    QPoint serverPosition();
    QVariant page(const QString &expression);
    int pageInt(const char *name) { return page(QStringLiteral("state.") + QLatin1String(name)).toInt(); }

    std::unique_ptr<QWidget> host;
    WebEngineView *view = nullptr;
    WindowEvents windowEvents;
};

void TestSystemMoveWm::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    host = std::make_unique<QWidget>();
    view = new WebEngineView(QUrl(QStringLiteral("qrc:///systemmovepage.html")), host.get());
    auto *layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    new QFramelessHelper(host.get(), view, false, host.get());

    host->setGeometry(Start);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    host->windowHandle()->installEventFilter(&windowEvents);
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("ready"), PageTimeout);
}

// A failure in the middle of a drag leaves the window manager holding it.
void TestSystemMoveWm::cleanup()
{
    if (QTest::currentTestFailed())
        release();
}

void TestSystemMoveWm::cleanupTestCase()
{
    host.reset();
}

void TestSystemMoveWm::init()
{
    if (host->isMaximized())
        host->showNormal();
    QTRY_VERIFY(!host->isMaximized());
    host->setGeometry(Start);
    QTRY_COMPARE(host->geometry(), Start);
    // Away from the window, so that every test's first move enters it.
    QVERIFY(moveTo(QPoint(1200, 1000)));
    page(QStringLiteral("state.downs = state.ups = state.clicks = 0; state.buttons = -1; document.title = 'ready'"));
}

bool TestSystemMoveWm::xdo(const QStringList &args)
{
    const int status = QProcess::execute(QStringLiteral("xdotool"), args);
    QTest::qWait(50);
    return status == 0;
}

bool TestSystemMoveWm::moveTo(QPoint global)
{
    return xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                QString::number(global.y())});
}

// The drags wait for each step to take effect before the next: a request
// that reached the window manager after the release would leave it moving the
// window with no button held.
bool TestSystemMoveWm::press()
{
    const int presses = windowEvents.presses;
    return xdo({QStringLiteral("mousedown"), QStringLiteral("1")})
        && QTest::qWaitFor([&] { return windowEvents.presses > presses; }, 5000);
}

bool TestSystemMoveWm::moveSeenTo(QPoint global)
{
    const int moves = windowEvents.moves;
    return moveTo(global) && QTest::qWaitFor([&] { return windowEvents.moves > moves; }, 5000);
}

// The window manager follows the pointer from the first motion after its grab,
// which may come after the step that asked for it: nudge until it has.
bool TestSystemMoveWm::dragUntil(QPoint global, const std::function<bool()> &started)
{
    for (int nudge = 0; nudge < 20; ++nudge) {
        if (!moveTo(global + QPoint(nudge % 2, 0)))
            return false;
        if (QTest::qWaitFor(started, 250))
            return true;
    }
    return false;
}

bool TestSystemMoveWm::release()
{
    return xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Where the X server has the window now: while openbox moves it, Qt learns
// the position only when the move ends.
QPoint TestSystemMoveWm::serverPosition()
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                              QString::number(host->winId())});
    if (!xdotool.waitForFinished(5000))
        return {};
    QPoint position;
    for (const QByteArray &line : xdotool.readAllStandardOutput().split('\n')) {
        if (line.startsWith("X="))
            position.setX(line.mid(2).toInt());
        else if (line.startsWith("Y="))
            position.setY(line.mid(2).toInt());
    }
    return position;
}

// Puts the pointer on a point of the host and waits until the page has
// reported its title bar from there.
bool TestSystemMoveWm::pointTo(QPoint local)
{
    const int reports = pageInt("reports");
    const QPoint global = onScreen(local);
    // Through a neighbour: a move to where the pointer already is moves nothing.
    if (!moveTo(global + QPoint(3, 0)) || !moveTo(global))
        return false;
    return QTest::qWaitFor([&] { return pageInt("reports") > reports; }, 5000);
}

QVariant TestSystemMoveWm::page(const QString &expression)
{
    return KavriTest::runScript(view->page(), expression, 5000);
}

void TestSystemMoveWm::draggingTheTitleBarMovesTheWindow()
{
    QVERIFY(pointTo(InBar));
    const QPoint from = onScreen(InBar);
    QVERIFY(press());
    QCOMPARE(host->pos(), Start.topLeft());
    // The move starts with the first motion and follows the pointer from the press.
    QVERIFY(moveSeenTo(from + QPoint(2, 1)));
    QVERIFY(dragUntil(from + QPoint(80, 40), [&] { return serverPosition() != Start.topLeft(); }));
    QVERIFY(moveTo(from + QPoint(150, 80)));
    const QPoint expected = Start.topLeft() + QPoint(150, 80);
    QTRY_VERIFY(near(serverPosition().x(), expected.x(), 6) && near(serverPosition().y(), expected.y(), 6));
    QVERIFY(release());
    const auto arrived = [&] { return near(host->x(), expected.x(), 6) && near(host->y(), expected.y(), 6); };
    QTRY_VERIFY2(arrived(), qPrintable(describe(host->geometry())));

    QCOMPARE(host->size(), Start.size());
    QCOMPARE(host->frameGeometry().topLeft(), host->pos());

    // The move ended with the release; the page never saw the press, so it
    // believes no button is held when the pointer moves on, and its button
    // clicks as usual.
    QVERIFY(pointTo(InContent));
    QVERIFY2(arrived(), qPrintable(describe(host->geometry())));
    QCOMPARE(pageInt("downs"), 0);
    QCOMPARE(pageInt("ups"), 0);
    QCOMPARE(pageInt("buttons"), 0);
    QVERIFY(pointTo(OnButton));
    QVERIFY(xdo({QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE(view->title(), QStringLiteral("clicked 1"));
}

void TestSystemMoveWm::aDragFollowsThePointersWholeWay_data()
{
    QTest::addColumn<QPoint>("grab");
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<QRect>("expected");

    // Ten steps, as a quick hand makes them: the first is no less part of the way.
    QTest::newRow("title bar") << InBar << QPoint(20, 6) << QRect(300, 160, 800, 600);
    QTest::newRow("right border") << QPoint(798, 300) << QPoint(20, 0) << QRect(100, 100, 1000, 600);
}

void TestSystemMoveWm::aDragFollowsThePointersWholeWay()
{
    QFETCH(QPoint, grab);
    QFETCH(QPoint, step);
    QFETCH(QRect, expected);

    QVERIFY(pointTo(InBar));
    const QPoint from = onScreen(grab);
    QVERIFY(moveTo(from));
    QVERIFY(press());
    for (int i = 1; i <= 10; ++i)
        QVERIFY(moveTo(from + step * i));
    const auto arrived = [&] {
        const QPoint at = serverPosition();
        const QRect g(at, host->size());
        return near(g.left(), expected.left(), 2) && near(g.top(), expected.top(), 2)
            && near(g.right(), expected.right(), 2) && near(g.bottom(), expected.bottom(), 2);
    };
    QTRY_VERIFY2(arrived(), qPrintable(describe(QRect(serverPosition(), host->size()))));
    QVERIFY(release());
    QTRY_VERIFY2(near(host->x(), expected.x(), 2) && near(host->y(), expected.y(), 2)
                     && near(host->width(), expected.width(), 2),
                 qPrintable(describe(host->geometry())));
    QCOMPARE(pageInt("downs"), 0);
}

void TestSystemMoveWm::draggingABorderResizes_data()
{
    QTest::addColumn<QPoint>("grab");
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QRect>("expected");

    QTest::newRow("right") << QPoint(798, 300) << QPoint(60, 0) << int(Qt::SizeHorCursor)
                           << QRect(100, 100, 860, 600);
    QTest::newRow("bottom") << QPoint(400, 598) << QPoint(0, 50) << int(Qt::SizeVerCursor)
                            << QRect(100, 100, 800, 650);
    QTest::newRow("bottom-right") << QPoint(798, 598) << QPoint(60, 40) << int(Qt::SizeFDiagCursor)
                                  << QRect(100, 100, 860, 640);
    QTest::newRow("left") << QPoint(1, 300) << QPoint(-50, 0) << int(Qt::SizeHorCursor)
                          << QRect(50, 100, 850, 600);
    // Over the title bar: the band wins.
    QTest::newRow("top-right") << QPoint(798, 1) << QPoint(40, -30) << int(Qt::SizeBDiagCursor)
                               << QRect(100, 70, 840, 630);
}

void TestSystemMoveWm::draggingABorderResizes()
{
    QFETCH(QPoint, grab);
    QFETCH(QPoint, drag);
    QFETCH(int, cursor);
    QFETCH(QRect, expected);

    QVERIFY(pointTo(InContent));
    const QPoint from = onScreen(grab);
    QVERIFY(moveTo(from));
    QTRY_COMPARE(int(host->windowHandle()->cursor().shape()), cursor);

    // The resize starts with the first motion, and follows the pointer from
    // there: a step of one pixel.
    QVERIFY(press());
    QCOMPARE(host->geometry(), Start);
    const auto sign = [](int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    QVERIFY(moveSeenTo(from + QPoint(sign(drag.x()), sign(drag.y()))));
    QVERIFY(dragUntil(from + drag / 2, [&] { return host->geometry() != Start; }));
    QVERIFY(moveTo(from + drag));
    const auto arrived = [&] {
        const QRect g = host->geometry();
        return near(g.left(), expected.left(), 3) && near(g.top(), expected.top(), 3)
            && near(g.right(), expected.right(), 3) && near(g.bottom(), expected.bottom(), 3);
    };
    QTRY_VERIFY2(arrived(), qPrintable(describe(host->geometry())));
    QVERIFY(release());

    // Back inside, the resize has ended and the page has its cursor and
    // events again.
    QVERIFY(pointTo(InContent));
    QVERIFY2(arrived(), qPrintable(describe(host->geometry())));
    QCOMPARE(host->windowHandle()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(pageInt("downs"), 0);
    QCOMPARE(pageInt("buttons"), 0);
}

void TestSystemMoveWm::buttonInTheTitleBarIsThePages()
{
    QVERIFY(pointTo(OnButton));
    QVERIFY(xdo({QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE(view->title(), QStringLiteral("clicked 1"));
    QCOMPARE(pageInt("downs"), 1);
    QCOMPARE(pageInt("ups"), 1);

    // A drag that starts on the button is the page's too, and moves nothing.
    QVERIFY(pointTo(OnButton));
    const QPoint from = onScreen(OnButton);
    QVERIFY(press());
    QVERIFY(moveSeenTo(from + QPoint(-100, 60)));
    QVERIFY(release());
    QTRY_COMPARE(pageInt("ups"), 2);
    QCOMPARE(pageInt("downs"), 2);
    QCOMPARE(host->geometry(), Start);
}

void TestSystemMoveWm::doubleClickingTheTitleBarMaximises()
{
    QVERIFY(pointTo(InBar));
    QVERIFY(xdo(DoubleClick));
    QTRY_VERIFY(host->isMaximized());
    const QRect available = host->windowHandle()->screen()->availableGeometry();
    QTRY_VERIFY2(host->width() > Start.width() && near(host->width(), available.width(), 2)
                     && near(host->height(), available.height(), 2),
                 qPrintable(describe(host->geometry())));
    QCOMPARE(pageInt("downs"), 0);

    QVERIFY(pointTo(InBar));
    QVERIFY(xdo(DoubleClick));
    QTRY_VERIFY(!host->isMaximized());
    QTRY_COMPARE(host->geometry(), Start);
    QCOMPARE(pageInt("downs"), 0);
}

// Each press on the border hands the pointer to the window manager, so the
// second one's double-click has no press on the page to go with.
void TestSystemMoveWm::doubleClickingABorderIsNoClick()
{
    QVERIFY(pointTo(InContent));
    QVERIFY(moveTo(onScreen(QPoint(798, 300))));
    QTRY_COMPARE(host->windowHandle()->cursor().shape(), Qt::SizeHorCursor);
    QVERIFY(xdo(DoubleClick));

    QVERIFY(pointTo(InContent));
    QCOMPARE(pageInt("downs"), 0);
    QCOMPARE(pageInt("ups"), 0);
    QCOMPARE(host->geometry(), Start);
}

KAVRI_TEST_MAIN(TestSystemMoveWm)
#include "tst_systemmove_wm.moc"
