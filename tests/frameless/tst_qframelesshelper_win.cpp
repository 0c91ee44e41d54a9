// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// QFramelessHelper in a real Qt window on Windows: the messages come from the
// window manager through Qt's window procedure and nativeEvent, and the
// pointer is driven with SendInput. Runs at whatever scaling the desktop has;
// KAVRI_EXPECT_SCALE names the device pixel ratio the run must get, so that a
// scaled run cannot quietly fall back to 100%.

#include <kavri/qframelesshelper.h>

#include "frameless/nativeeventrules.h"
#include "view/titlebarregions.h"

#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <nlohmann/json.hpp>

#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Kavri;

Q_DECLARE_METATYPE(QMargins)

namespace {

constexpr int Width = 600;
constexpr int Height = 400;
// The page's title bar in the owner's coordinates: a bar with a menu button,
// the maximise button and the close button as holes.
constexpr int BarHeight = 32;
const QRect MenuButton(8, 4, 48, 24);
const QRect MaximizeButton(Width - 80, 0, 40, BarHeight);
const QRect CloseButton(Width - 40, 0, 40, BarHeight);

json regionItem(bool status, const QRect &rect)
{
    return {{"status", status}, {"x", rect.x()}, {"y", rect.y()},
            {"width", rect.width()}, {"height", rect.height()}};
}

// Answers the helper's questions as a WebEngineView does, from a
// "titlebar-hover" report of the page. A page reports again whenever the
// pointer moves over its bar; this one does before every question.
class TitleBarOwner : public QWidget
{
    Q_OBJECT
public:
    bool markMaximize = true;

public Q_SLOTS:
    bool checkTitleBar(QPoint pos)
    {
        report();
        return matchTitleBar(regions, mapFromGlobal(pos));
    }
    bool checkMaximizeButton(QPoint pos)
    {
        report();
        return matchMaximizeButton(regions, maximizeButton, mapFromGlobal(pos));
    }

private:
    void report()
    {
        json maximize = regionItem(false, MaximizeButton);
        if (markMaximize)
            maximize["maximize"] = true;
        json envelope = {{"event", "titlebar-hover"},
                         {"data", json::array({regionItem(true, QRect(0, 0, width(), BarHeight)),
                                               regionItem(false, MenuButton), maximize,
                                               regionItem(false, CloseButton)})}};
        QVERIFY(parseTitleBarRegions(envelope, regions, &maximizeButton));
    }

    QList<TitleRectData> regions;
    QRect maximizeButton;
};

// A host that keeps the contract: native events to the helper first.
class FramelessWindow : public QWidget
{
public:
    FramelessWindow()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        owner = new TitleBarOwner;
        layout->addWidget(owner);
        helper = new QFramelessHelper(this, owner, false, this);
    }

    HWND hwnd() { return reinterpret_cast<HWND>(winId()); }

    TitleBarOwner *owner;
    // Null while the helper is being made: it creates the native window,
    // whose first messages arrive before the constructor returns.
    QFramelessHelper *helper = nullptr;
    int calcSizeMessages = 0;

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override
    {
        if (static_cast<MSG *>(message)->message == WM_NCCALCSIZE)
            ++calcSizeMessages;
        if (helper && helper->nativeEvent(eventType, message, result))
            return true;
        return QWidget::nativeEvent(eventType, message, result);
    }
};

QRect windowRect(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

QRect workArea()
{
    RECT r;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The pointer, driven from a thread of its own: a drag runs Windows' modal
// move loop on the GUI thread, which must keep receiving input meanwhile.
class Pointer
{
public:
    enum Kind { Move, Press, Release };
    struct Step {
        Kind kind;
        QPoint at; // physical screen pixels
    };

    static void run(const std::vector<Step> &steps)
    {
        std::atomic<bool> done{false};
        std::thread driver([&] {
            for (const Step &step : steps) {
                send(step);
                Sleep(30);
            }
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        driver.join();
        QCoreApplication::processEvents();
    }

    static std::vector<Step> drag(QPoint from, QPoint to)
    {
        std::vector<Step> steps{{Move, from}, {Press, from}};
        for (int i = 1; i <= 4; ++i)
            steps.push_back({Move, from + (to - from) * i / 4});
        steps.push_back({Release, to});
        return steps;
    }

    static std::vector<Step> click(QPoint at) { return {{Move, at}, {Press, at}, {Release, at}}; }

    static std::vector<Step> doubleClick(QPoint at)
    {
        return {{Move, at}, {Press, at}, {Release, at}, {Press, at}, {Release, at}};
    }

private:
    static void send(const Step &step)
    {
        // Absolute positions are 0..65535 across the primary screen; the
        // small offset keeps both truncating and rounding on the right pixel.
        const int width = GetSystemMetrics(SM_CXSCREEN);
        const int height = GetSystemMetrics(SM_CYSCREEN);
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = LONG(step.at.x() * 65536LL / width + 8);
        input.mi.dy = LONG(step.at.y() * 65536LL / height + 8);
        input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
        if (step.kind == Press)
            input.mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
        else if (step.kind == Release)
            input.mi.dwFlags |= MOUSEEVENTF_LEFTUP;
        SendInput(1, &input, sizeof input);
    }
};

} // namespace

class TestQFramelessHelperWin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void runsAtTheExpectedScale();
    void removesTheFrame();
    void hitTests_data();
    void hitTests();
    void maximisesWithMarginsAndRestores();
    void screenChangeKeepsTheWindow();
    void movesFromTheTitleBar();
    void resizesFromEdgesAndCorners_data();
    void resizesFromEdgesAndCorners();
    void doubleClickOnTitleMaximisesAndRestores();
    void maximizeButtonClickMaximisesAndRestores();
    void unmarkedMaximizeSpotIsPageContent();

private:
    // Physical screen position of a point given in the window's logical pixels.
    QPoint physical(QPoint local);
    long hitTest(QPoint local);

    std::unique_ptr<FramelessWindow> window;
    qreal ratio = 1;
};

void TestQFramelessHelperWin::init()
{
    window = std::make_unique<FramelessWindow>();
    window->setGeometry(100, 100, Width, Height);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ratio = window->windowHandle()->devicePixelRatio();
    QTRY_COMPARE(windowRect(window->hwnd()).size(), QSize(qRound(Width * ratio), qRound(Height * ratio)));
}

void TestQFramelessHelperWin::cleanup()
{
    window.reset();
    QCoreApplication::processEvents();
}

QPoint TestQFramelessHelperWin::physical(QPoint local)
{
    return windowRect(window->hwnd()).topLeft()
        + QPoint(qRound(local.x() * ratio), qRound(local.y() * ratio));
}

long TestQFramelessHelperWin::hitTest(QPoint local)
{
    const QPoint at = physical(local);
    return long(SendMessageW(window->hwnd(), WM_NCHITTEST, 0, MAKELPARAM(at.x(), at.y())));
}

void TestQFramelessHelperWin::runsAtTheExpectedScale()
{
    const qreal expected = qEnvironmentVariableIsSet("KAVRI_EXPECT_SCALE")
        ? qgetenv("KAVRI_EXPECT_SCALE").toDouble() : 1.0;
    QCOMPARE(ratio, expected);
    QCOMPARE(qreal(GetDpiForWindow(window->hwnd())) / 96, expected);
}

void TestQFramelessHelperWin::removesTheFrame()
{
    QVERIFY(window->calcSizeMessages > 0);
    const LONG style = GetWindowLongW(window->hwnd(), GWL_STYLE);
    QCOMPARE(style & (WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX), WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX);

    // The client area is the whole window: no caption, no frame.
    RECT client;
    GetClientRect(window->hwnd(), &client);
    POINT origin{0, 0};
    ClientToScreen(window->hwnd(), &origin);
    QCOMPARE(QRect(origin.x, origin.y, client.right, client.bottom), windowRect(window->hwnd()));
    // And Qt places the widget where it was asked to.
    QCOMPARE(window->geometry(), QRect(100, 100, Width, Height));
    QCOMPARE(windowRect(window->hwnd()).topLeft(), QPoint(qRound(100 * ratio), qRound(100 * ratio)));
}

void TestQFramelessHelperWin::hitTests_data()
{
    QTest::addColumn<QPoint>("local");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<long>("code");

    const int r = Width - 1, b = Height - 1;
    QTest::newRow("top left") << QPoint(1, 1) << true << long(HTTOPLEFT);
    QTest::newRow("top right") << QPoint(r - 1, 1) << true << long(HTTOPRIGHT);
    QTest::newRow("bottom left") << QPoint(1, b - 1) << true << long(HTBOTTOMLEFT);
    QTest::newRow("bottom right") << QPoint(r, b) << true << long(HTBOTTOMRIGHT);
    QTest::newRow("left") << QPoint(0, 200) << true << long(HTLEFT);
    QTest::newRow("left inner edge") << QPoint(3, 200) << true << long(HTLEFT);
    QTest::newRow("right") << QPoint(r - 2, 200) << true << long(HTRIGHT);
    QTest::newRow("right inner edge is content") << QPoint(Width - 4, 200) << true << long(HTCLIENT);
    QTest::newRow("top over the bar") << QPoint(300, 2) << true << long(HTTOP);
    QTest::newRow("bottom") << QPoint(300, b - 2) << true << long(HTBOTTOM);
    QTest::newRow("title") << QPoint(300, 16) << true << long(HTCAPTION);
    QTest::newRow("title left of the menu") << QPoint(5, 16) << true << long(HTCAPTION);
    QTest::newRow("menu hole") << MenuButton.center() << true << long(HTCLIENT);
    QTest::newRow("close hole") << CloseButton.center() << true << long(HTCLIENT);
    QTest::newRow("maximise button") << MaximizeButton.center() << true << long(HTMAXBUTTON);
    QTest::newRow("maximise button edge") << MaximizeButton.bottomLeft() << true << long(HTMAXBUTTON);
    QTest::newRow("top band over maximise") << QPoint(MaximizeButton.center().x(), 1) << true << long(HTTOP);
    QTest::newRow("maximise unmarked") << MaximizeButton.center() << false << long(HTCLIENT);
    QTest::newRow("title unmarked") << QPoint(300, 16) << false << long(HTCAPTION);
    QTest::newRow("below the bar") << QPoint(300, BarHeight) << true << long(HTCLIENT);
    QTest::newRow("content") << QPoint(300, 200) << true << long(HTCLIENT);
}

void TestQFramelessHelperWin::hitTests()
{
    QFETCH(QPoint, local);
    QFETCH(bool, marked);
    QFETCH(long, code);

    window->owner->markMaximize = marked;
    QCOMPARE(hitTest(local), code);
}

void TestQFramelessHelperWin::maximisesWithMarginsAndRestores()
{
    const QRect normal = windowRect(window->hwnd());
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);

    window->showMaximized();
    QTRY_VERIFY(IsZoomed(window->hwnd()));
    // The frame hangs off the screen; the margins keep the content on it.
    const QRect maximised = workArea().adjusted(frame.left, frame.left, frame.right, frame.bottom);
    QTRY_COMPARE(windowRect(window->hwnd()), maximised);
    QVERIFY(window->contentsMargins() != QMargins());
    // Qt's widgets follow in logical pixels.
    QTRY_COMPARE(window->size(), QSize(qRound(maximised.width() / ratio), qRound(maximised.height() / ratio)));
    QTRY_COMPARE(window->owner->geometry(), window->contentsRect());
    // In native pixels the content lies inside the work area, less than one
    // logical pixel from each of its edges.
    const QRect content(physical(window->owner->geometry().topLeft()),
                        physical(window->owner->geometry().bottomRight() + QPoint(1, 1)) - QPoint(1, 1));
    const QRect area = workArea();
    const QMargins gap(content.left() - area.left(), content.top() - area.top(),
                       area.right() - content.right(), area.bottom() - content.bottom());
    QVERIFY2(gap.left() >= 0 && gap.top() >= 0 && gap.right() >= 0 && gap.bottom() >= 0
                 && gap.left() < ratio && gap.top() < ratio && gap.right() < ratio && gap.bottom() < ratio,
             qPrintable(QStringLiteral("gaps %1 %2 %3 %4").arg(gap.left()).arg(gap.top()).arg(gap.right()).arg(gap.bottom())));

    window->showNormal();
    QTRY_VERIFY(!IsZoomed(window->hwnd()));
    QTRY_COMPARE(windowRect(window->hwnd()), normal);
    QCOMPARE(window->contentsMargins(), QMargins());
}

void TestQFramelessHelperWin::screenChangeKeepsTheWindow()
{
    // The desktop has one screen, so Qt's signal stands in for the move to
    // another one; what follows is the window manager's.
    const QRect before = windowRect(window->hwnd());
    const int calcSizes = window->calcSizeMessages;
    QWindow *handle = window->windowHandle();
    emit handle->screenChanged(handle->screen());

    QCOMPARE(window->calcSizeMessages, calcSizes + 1);
    QCOMPARE(windowRect(window->hwnd()), before);
    QCOMPARE(window->size(), QSize(Width, Height));
}

void TestQFramelessHelperWin::movesFromTheTitleBar()
{
    const QRect before = windowRect(window->hwnd());
    const QPoint from = physical(QPoint(300, 16));
    Pointer::run(Pointer::drag(from, from + QPoint(90, 60)));
    QTRY_COMPARE(windowRect(window->hwnd()), before.translated(90, 60));
    QTRY_COMPARE(window->pos(), QPoint(100, 100) + QPoint(qRound(90 / ratio), qRound(60 / ratio)));
}

void TestQFramelessHelperWin::resizesFromEdgesAndCorners_data()
{
    QTest::addColumn<QPoint>("local");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QMargins>("change"); // of the window rect: left, top, right, bottom

    const int r = Width - 2, b = Height - 2;
    QTest::newRow("left") << QPoint(1, 200) << QPoint(-40, 7) << QMargins(-40, 0, 0, 0);
    QTest::newRow("right") << QPoint(r, 200) << QPoint(50, -5) << QMargins(0, 0, 50, 0);
    QTest::newRow("top") << QPoint(300, 1) << QPoint(9, -30) << QMargins(0, -30, 0, 0);
    QTest::newRow("bottom") << QPoint(300, b) << QPoint(-3, 45) << QMargins(0, 0, 0, 45);
    QTest::newRow("top left") << QPoint(1, 1) << QPoint(-20, -30) << QMargins(-20, -30, 0, 0);
    QTest::newRow("top right") << QPoint(r, 1) << QPoint(30, 20) << QMargins(0, 20, 30, 0);
    QTest::newRow("bottom left") << QPoint(1, b) << QPoint(40, 30) << QMargins(40, 0, 0, 30);
    QTest::newRow("bottom right") << QPoint(r, b) << QPoint(-60, 50) << QMargins(0, 0, -60, 50);
}

void TestQFramelessHelperWin::resizesFromEdgesAndCorners()
{
    QFETCH(QPoint, local);
    QFETCH(QPoint, delta);
    QFETCH(QMargins, change);

    const QRect before = windowRect(window->hwnd());
    const QPoint from = physical(local);
    Pointer::run(Pointer::drag(from, from + delta));
    const QRect expected = before.adjusted(change.left(), change.top(), change.right(), change.bottom());
    QTRY_COMPARE(windowRect(window->hwnd()), expected);
    // Qt follows in logical pixels; at fractional scales within a pixel.
    QTRY_VERIFY(qAbs(window->width() * ratio - expected.width()) < ratio);
    QTRY_VERIFY(qAbs(window->height() * ratio - expected.height()) < ratio);
}

void TestQFramelessHelperWin::doubleClickOnTitleMaximisesAndRestores()
{
    const QRect normal = windowRect(window->hwnd());
    Pointer::run(Pointer::doubleClick(physical(QPoint(300, 16))));
    QTRY_VERIFY(IsZoomed(window->hwnd()));
    QTRY_VERIFY(window->isMaximized());

    // Maximised, the bar starts below the top margin.
    Pointer::run(Pointer::doubleClick(physical(QPoint(300, window->contentsMargins().top() + 16))));
    QTRY_VERIFY(!IsZoomed(window->hwnd()));
    QTRY_COMPARE(windowRect(window->hwnd()), normal);
}

void TestQFramelessHelperWin::maximizeButtonClickMaximisesAndRestores()
{
    const QRect normal = windowRect(window->hwnd());
    Pointer::run(Pointer::click(physical(MaximizeButton.center())));
    QTRY_VERIFY(IsZoomed(window->hwnd()));

    const QPoint button = window->owner->mapTo(window.get(), MaximizeButton.center());
    QCOMPARE(hitTest(button), long(HTMAXBUTTON));
    Pointer::run(Pointer::click(physical(button)));
    QTRY_VERIFY(!IsZoomed(window->hwnd()));
    QTRY_COMPARE(windowRect(window->hwnd()), normal);

    // Pressed on the button but released on the bar: no click.
    const QPoint from = physical(MaximizeButton.center());
    Pointer::run({{Pointer::Move, from}, {Pointer::Press, from},
                  {Pointer::Move, physical(QPoint(300, 16))}, {Pointer::Release, physical(QPoint(300, 16))}});
    QTest::qWait(100);
    QVERIFY(!IsZoomed(window->hwnd()));
    QCOMPARE(windowRect(window->hwnd()), normal);
}

void TestQFramelessHelperWin::unmarkedMaximizeSpotIsPageContent()
{
    window->owner->markMaximize = false;
    const QRect normal = windowRect(window->hwnd());
    Pointer::run(Pointer::click(physical(MaximizeButton.center())));
    QTest::qWait(100);
    QVERIFY(!IsZoomed(window->hwnd()));
    QCOMPARE(windowRect(window->hwnd()), normal);
}

int main(int argc, char **argv)
{
    // What a host that wants sharp output at fractional scales sets; at 100%
    // it changes nothing.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    TestQFramelessHelperWin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qframelesshelper_win.moc"
