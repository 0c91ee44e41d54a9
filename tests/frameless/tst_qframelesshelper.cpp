// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/qframelesshelper.h>

#include "frameless/nativeeventrules.h"
#include "frameless/nativeeventbackend.h"

#include "emulateddesktop.h"

#include "kavritest.h"

#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <memory>

// QFramelessHelper as the Windows build assembles it: the helper, and the
// native-event backend answering with the helper's title-bar signal, here over
// the emulated desktop.

using namespace Kavri;
using KavriTest::emulatedDesktop;

namespace {

// Stands in for the view that answers the title-bar question.
class TitleBarReceiver : public QWidget
{
    Q_OBJECT
public:
    explicit TitleBarReceiver(bool answer = true)
        : answer(answer)
    {
    }

    bool answer;
    int calls = 0;
    // Global logical coordinates, so tests compare it with mapToGlobal() of the point they probed.
    QPoint lastPos;

public Q_SLOTS:
    // The helper takes its owner as a plain QWidget, so this slot is found by name and signature;
    // an owner without it leaves the question unanswered.
    bool checkTitleBar(QPoint pos)
    {
        ++calls;
        lastPos = pos;
        return answer;
    }
};

// A view whose page marked a maximise button.
class MaximizeButtonReceiver : public TitleBarReceiver
{
    Q_OBJECT
public:
    // In global coordinates, like the position asked about. The default rectangle is empty and
    // contains no point, so there is no button until a test sets one.
    QRect button;
    int buttonCalls = 0;

public Q_SLOTS:
    bool checkMaximizeButton(QPoint pos)
    {
        ++buttonCalls;
        return button.contains(pos);
    }
};

// Differs from each result the backend is expected to write, so a caller can tell an untouched
// result from one set to 0.
constexpr long Untouched = -4711;

// Builds the lParam of a mouse message. x is masked so that a negative value does not spread sign
// bits over y; y is multiplied because shifting a negative number left is undefined before C++20.
// (-2, 300) gives 0xFFFE | 0x012C0000 = 0x012CFFFE.
std::intptr_t packCursor(QPoint native)
{
    return std::intptr_t(std::int16_t(native.x()) & 0xFFFF)
        | (std::intptr_t(std::int16_t(native.y())) * 0x10000);
}

// winId() creates the native window if there is none yet, so the call is not a mere lookup.
Win32Api::WindowHandle handleOf(QWidget *widget)
{
    return reinterpret_cast<Win32Api::WindowHandle>(widget->winId());
}

// The backend that QFramelessHelper creates on Windows, asking its signal.
std::unique_ptr<NativeEventBackend> nativeBackend(QFramelessHelper *helper, QWidget *host,
                                                  bool extendFrame)
{
    // Calling the signal returns what the last connected slot returned. The lambdas hold a plain
    // pointer, so the helper has to outlive the backend.
    return std::make_unique<NativeEventBackend>(
        host, [helper](QPoint pos) { return helper->checkTitleBar(pos); },
        [helper](QPoint pos) { return helper->checkMaximizeButton(pos); }, extendFrame);
}

} // namespace

// Drives the backend with hand-made native messages and reads the effects from the host, the
// receivers and the emulated desktop. makeHost() builds the three objects, and hitTest() turns a
// local point into a message for send(). Qt Test runs init() and cleanup() around each row, so
// hosts and recorded calls do not pass from one row to the next.
class TestQFramelessHelper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void hitTestsBandsAndTitleBar_data();
    void hitTestsBandsAndTitleBar();
    void lastReceiverDecides_data();
    void lastReceiverDecides();
    void withoutReceiverEverythingIsClient_data();
    void withoutReceiverEverythingIsClient();
    void followsMessageTable_data();
    void followsMessageTable();
    void setsMaximisedMarginsOnMinMaxInfo();
    void constructionPreparesWindow_data();
    void constructionPreparesWindow();
    void extendsFrameOnlyWhenAsked();
    void screenChangeRecalculatesFrame();
    void answersMaximizeButtonBeforeTitleBar_data();
    void answersMaximizeButtonBeforeTitleBar();
    void clickOnMaximizeButtonSendsSysCommand_data();
    void clickOnMaximizeButtonSendsSysCommand();

private:
    void makeHost(QWidget *titleBarOwner, bool extendFrame = false);
    long hitTest(QPoint local, bool *handled = nullptr);
    bool send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, long *result,
              const QByteArray &eventType = QByteArrayLiteral("windows_generic_MSG"));

    std::unique_ptr<QWidget> host;
    std::unique_ptr<QFramelessHelper> helper;
    std::unique_ptr<NativeEventBackend> backend;
};

void TestQFramelessHelper::init()
{
    // The desktop is one shared object that gathers calls and zoomed windows, so each row starts
    // from a fresh one.
    emulatedDesktop() = KavriTest::EmulatedDesktop();
}

void TestQFramelessHelper::cleanup()
{
    // The backend goes first as its callbacks point at the helper, then the helper as it was built
    // on the host.
    backend.reset();
    helper.reset();
    host.reset();
}

void TestQFramelessHelper::makeHost(QWidget *titleBarOwner, bool extendFrame)
{
    // Needed for tests that call makeHost() twice: assigning the new host first would destroy the
    // old one under a live helper and backend.
    cleanup();
    host = std::make_unique<QWidget>();
    helper = std::make_unique<QFramelessHelper>(host.get(), titleBarOwner, extendFrame);
    backend = nativeBackend(helper.get(), host.get(), extendFrame);
    host->setGeometry(100, 80, 800, 600);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    QCOMPARE(host->size(), QSize(800, 600));
}

bool TestQFramelessHelper::send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                long *result, const QByteArray &eventType)
{
    NativeMessage msg{handleOf(host.get()), message, wParam, lParam, 0, {0, 0}};
    // Starts from the caller's value, so a backend that writes nothing hands Untouched back. The
    // caller must therefore initialise *result.
    std::intptr_t answer = *result;
    const bool handled = backend->nativeEvent(eventType, &msg, &answer);
    *result = long(answer);
    return handled;
}

// Sends WM_NCHITTEST for a point local to the host, in physical pixels of its
// screen as Windows would; under QT_SCALE_FACTOR the two differ.
long TestQFramelessHelper::hitTest(QPoint local, bool *handled)
{
    const QScreen *screen = host->windowHandle()->screen();
    const QPoint origin = screen->geometry().topLeft();
    const QPoint global = host->mapToGlobal(local);
    // Runs nativeToLogical() backwards. On a 150% screen at (0, 0), global x = 897 becomes 1345.5,
    // is rounded to 1346 and converts back to 897.33, so 897.
    const QPoint native = origin + (global - origin) * screen->devicePixelRatio();
    long result = Untouched;
    const bool wasHandled = send(WindowsCodes::MsgNcHitTest, 0, packCursor(native), &result);
    if (handled)
        *handled = wasHandled;
    return result;
}

void TestQFramelessHelper::hitTestsBandsAndTitleBar_data()
{
    QTest::addColumn<QPoint>("local");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<long>("code");
    QTest::addColumn<bool>("asked");

    // Bands win even over a receiver that claims every point.
    QTest::newRow("top left") << QPoint(3, 3) << true << long(WindowsCodes::HitTopLeft) << false;
    QTest::newRow("bottom left") << QPoint(0, 597) << true << long(WindowsCodes::HitBottomLeft) << false;
    QTest::newRow("top right") << QPoint(797, 0) << true << long(WindowsCodes::HitTopRight) << false;
    QTest::newRow("bottom right") << QPoint(797, 597) << true << long(WindowsCodes::HitBottomRight) << false;
    QTest::newRow("left outside") << QPoint(-2, 300) << true << long(WindowsCodes::HitLeft) << false;
    QTest::newRow("right") << QPoint(797, 300) << true << long(WindowsCodes::HitRight) << false;
    QTest::newRow("top") << QPoint(400, 2) << true << long(WindowsCodes::HitTop) << false;
    QTest::newRow("bottom") << QPoint(400, 597) << true << long(WindowsCodes::HitBottom) << false;
    QTest::newRow("right inner edge caption") << QPoint(796, 300) << true << long(WindowsCodes::HitCaption) << true;
    QTest::newRow("bottom inner edge caption") << QPoint(400, 596) << true << long(WindowsCodes::HitCaption) << true;
    QTest::newRow("inner corner caption") << QPoint(4, 4) << true << long(WindowsCodes::HitCaption) << true;
    // The same point as above with the opposite answer: beyond the bands this receiver decides
    // between caption and client.
    QTest::newRow("inner corner client") << QPoint(4, 4) << false << long(WindowsCodes::HitClient) << true;
    QTest::newRow("centre client") << QPoint(400, 300) << false << long(WindowsCodes::HitClient) << true;
}

void TestQFramelessHelper::hitTestsBandsAndTitleBar()
{
    QFETCH(QPoint, local);
    QFETCH(bool, answer);
    QFETCH(long, code);
    QFETCH(bool, asked);

    TitleBarReceiver receiver(answer);
    makeHost(&receiver);
    bool handled = false;
    QCOMPARE(hitTest(local, &handled), code);
    QVERIFY(handled);
    // A band must be settled without asking, and any other point with a single question.
    QCOMPARE(receiver.calls, asked ? 1 : 0);
    if (asked)
        QCOMPARE(receiver.lastPos, host->mapToGlobal(local));
}

void TestQFramelessHelper::lastReceiverDecides_data()
{
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    QTest::addColumn<long>("code");
    QTest::newRow("true then false") << true << false << long(WindowsCodes::HitClient);
    QTest::newRow("false then true") << false << true << long(WindowsCodes::HitCaption);
}

void TestQFramelessHelper::lastReceiverDecides()
{
    QFETCH(bool, first);
    QFETCH(bool, second);
    QFETCH(long, code);

    TitleBarReceiver owner(first);
    TitleBarReceiver later(second);
    makeHost(&owner);
    // Connected after makeHost(), so it comes behind the owner's connection made during
    // construction. The signal returns the value of the slot called last.
    connect(helper.get(), SIGNAL(checkTitleBar(QPoint)), &later, SLOT(checkTitleBar(QPoint)));
    QCOMPARE(hitTest(QPoint(400, 300)), code);
    QCOMPARE(owner.calls, 1);
    QCOMPARE(later.calls, 1);
}

void TestQFramelessHelper::withoutReceiverEverythingIsClient_data()
{
    QTest::addColumn<bool>("ownerWithoutSlot");
    QTest::newRow("null owner") << false;
    QTest::newRow("owner without slot") << true;
}

// A signal without a slot returns a default-made bool, false, which reads as not in the title bar.
// The bands need no receiver and keep working.
void TestQFramelessHelper::withoutReceiverEverythingIsClient()
{
    QFETCH(bool, ownerWithoutSlot);
    QWidget plain;
    makeHost(ownerWithoutSlot ? &plain : nullptr);
    QCOMPARE(hitTest(QPoint(400, 300)), long(WindowsCodes::HitClient));
    QCOMPARE(hitTest(QPoint(400, 1)), long(WindowsCodes::HitTop));
}

// The event type has to match as well as the message number, so the last three rows repeat known
// messages under other types and expect them ignored.
void TestQFramelessHelper::followsMessageTable_data()
{
    QTest::addColumn<QByteArray>("eventType");
    QTest::addColumn<unsigned>("message");
    QTest::addColumn<quint64>("wParam");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<long>("result");
    QTest::addColumn<bool>("minimised");

    const QByteArray msg("windows_generic_MSG");
    QTest::newRow("calcsize 1") << msg << WindowsCodes::MsgNcCalcSize << quint64(1) << true << 0L << false;
    // With wParam 0 the message stays with the default handling, and the result must not be
    // written.
    QTest::newRow("calcsize 0") << msg << WindowsCodes::MsgNcCalcSize << quint64(0) << false << Untouched << false;
    // Suspending minimises the host but still reports the message as unhandled, so it travels on.
    QTest::newRow("suspend") << msg << WindowsCodes::MsgPowerBroadcast << quint64(WindowsCodes::PowerSuspend) << false << Untouched << true;
    QTest::newRow("resume") << msg << WindowsCodes::MsgPowerBroadcast << quint64(18) << false << Untouched << false;
    QTest::newRow("paint") << msg << 0x000Fu << quint64(0) << false << Untouched << false;
    QTest::newRow("nclbuttondown") << msg << 0x00A1u << quint64(WindowsCodes::HitCaption) << false << Untouched << false;
    QTest::newRow("xcb hit test") << QByteArray("xcb_generic_event_t") << WindowsCodes::MsgNcHitTest << quint64(0) << false << Untouched << false;
    QTest::newRow("dispatcher calcsize") << QByteArray("windows_dispatcher_MSG") << WindowsCodes::MsgNcCalcSize << quint64(1) << false << Untouched << false;
    QTest::newRow("empty type suspend") << QByteArray() << WindowsCodes::MsgPowerBroadcast << quint64(WindowsCodes::PowerSuspend) << false << Untouched << false;
}

void TestQFramelessHelper::followsMessageTable()
{
    QFETCH(QByteArray, eventType);
    QFETCH(unsigned, message);
    QFETCH(quint64, wParam);
    QFETCH(bool, handled);
    QFETCH(long, result);
    QFETCH(bool, minimised);

    TitleBarReceiver receiver;
    makeHost(&receiver);
    long answer = Untouched;
    // The cursor lies in the middle of the host, where this receiver would claim the caption, so a
    // hit test run by mistake would show in its call count.
    QCOMPARE(send(message, std::uintptr_t(wParam), packCursor(host->mapToGlobal(QPoint(400, 300))),
                  &answer, eventType),
             handled);
    QCOMPARE(answer, result);
    QCOMPARE(host->isMinimized(), minimised);
    QCOMPARE(receiver.calls, 0);
    QVERIFY(emulatedDesktop().defWindowProcCalls.empty());
}

void TestQFramelessHelper::setsMaximisedMarginsOnMinMaxInfo()
{
    makeHost(nullptr);
    const Win32Api::WindowHandle window = handleOf(host.get());
    // An unusual number, so that a matching result points to the default window procedure as its
    // source.
    emulatedDesktop().defWindowProcResult = 1234;
    // Margins the backend has to overwrite: with the frame's while the window is zoomed, later
    // with zeros and not with these old values.
    host->setContentsMargins(1, 2, 3, 4);

    emulatedDesktop().zoomed.insert(window);
    long result = Untouched;
    QVERIFY(send(WindowsCodes::MsgGetMinMaxInfo, 5, 0x5678, &result));
    // The emulated frame is 8 native pixels: 6 logical ones on a 150% screen.
    const bool scaled = host->windowHandle()->devicePixelRatio() == 1.5;
    QCOMPARE(host->contentsMargins(), scaled ? QMargins(6, 6, 6, 6) : QMargins(8, 8, 8, 8));
    QCOMPARE(result, 1234L);
    QCOMPARE(emulatedDesktop().defWindowProcCalls.size(), size_t(1));
    const auto &call = emulatedDesktop().defWindowProcCalls.front();
    QCOMPARE(call.window, window);
    QCOMPARE(call.message, WindowsCodes::MsgGetMinMaxInfo);
    QCOMPARE(call.wParam, std::uintptr_t(5));
    QCOMPARE(call.lParam, std::intptr_t(0x5678));

    emulatedDesktop().zoomed.clear();
    emulatedDesktop().defWindowProcResult = 0;
    // Reset so that the 0 expected below must have been written by this second call.
    result = Untouched;
    QVERIFY(send(WindowsCodes::MsgGetMinMaxInfo, 0, 0, &result));
    QCOMPARE(host->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(result, 0L);
}

void TestQFramelessHelper::constructionPreparesWindow_data()
{
    QTest::addColumn<quint32>("initialStyle");
    QTest::addColumn<quint32>("expectedStyle");
    // WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, as a frameless Qt window has.
    QTest::newRow("popup") << quint32(0x86000000u) << quint32(0x86CF0000u);
    // 0x00400000 and 0x00010000 are set already and must stay set, as an or does and a toggle
    // would not; the low bit lies outside the added ones and is kept.
    QTest::newRow("some bits present") << quint32(0x00410001u) << quint32(0x00CF0001u);
    QTest::newRow("empty") << quint32(0) << quint32(0x00CF0000u);
}

void TestQFramelessHelper::constructionPreparesWindow()
{
    QFETCH(quint32, initialStyle);
    QFETCH(quint32, expectedStyle);

    // Has to come before the native window is made, since it is the style that window starts with.
    emulatedDesktop().initialStyle = initialStyle;
    // Both attributes start opposite to what is expected, so their final values must come from the
    // construction below.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, false);
    QCoreApplication::setAttribute(Qt::AA_NativeWindows, true);
    // Starts with flags that must be replaced outright: Tool and the stays-on-top hint go, and
    // 0x801 is Window with FramelessWindowHint.
    QWidget widget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    {
        // The inner scope ends the helper and backend while the widget lives on, which the checks
        // after it need.
        QFramelessHelper frameless(&widget);
        const auto native = nativeBackend(&frameless, &widget, false);
        QCOMPARE(int(widget.windowFlags()), 0x801);
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings));
        QVERIFY(!QCoreApplication::testAttribute(Qt::AA_NativeWindows));
        // internalWinId() creates nothing, unlike winId(), so it has to be read before handleOf()
        // would make the window itself.
        QVERIFY(widget.internalWinId() != 0);
        QCOMPARE(Win32Api::windowStyle(handleOf(&widget)), expectedStyle);
    }
    // Nothing is undone when the helper goes.
    QCOMPARE(int(widget.windowFlags()), 0x801);
    QCOMPARE(Win32Api::windowStyle(handleOf(&widget)), expectedStyle);
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings));
}

void TestQFramelessHelper::extendsFrameOnlyWhenAsked()
{
    makeHost(nullptr, false);
    QVERIFY(emulatedDesktop().frameExtensionCalls.empty());

    // Builds a second host; the recorded calls are not cleared in between, so a count of 1 covers
    // both builds.
    makeHost(nullptr, true);
    QCOMPARE(emulatedDesktop().frameExtensionCalls.size(), size_t(1));
    QCOMPARE(emulatedDesktop().frameExtensionCalls.front().window, handleOf(host.get()));
    QCOMPARE(emulatedDesktop().frameExtensionCalls.front().margin, 1);
}

void TestQFramelessHelper::screenChangeRecalculatesFrame()
{
    makeHost(nullptr);
    // A size other than the starting 800 by 600 shows that the backend reads the current one.
    host->resize(640, 480);
    QWindow *window = host->windowHandle();
    emit window->screenChanged(window->screen());

    QCOMPARE(emulatedDesktop().positionCalls.size(), size_t(1));
    const auto &call = emulatedDesktop().positionCalls.front();
    QCOMPARE(call.window, handleOf(host.get()));
    // In native pixels.
    const bool scaled = host->windowHandle()->devicePixelRatio() == 1.5;
    QCOMPARE(QRect(call.x, call.y, call.width, call.height), scaled ? QRect(0, 0, 960, 720) : QRect(0, 0, 640, 480));
    QCOMPARE(call.flags, 0x0026u);

    // Destroying the backend must end its connection to the window: the second emission leaves the
    // count at 1.
    backend.reset();
    emit window->screenChanged(window->screen());
    QCOMPARE(emulatedDesktop().positionCalls.size(), size_t(1));
}

void TestQFramelessHelper::answersMaximizeButtonBeforeTitleBar_data()
{
    QTest::addColumn<QPoint>("local");
    QTest::addColumn<long>("code");
    QTest::addColumn<int>("buttonCalls");
    QTest::addColumn<int>("titleBarCalls");
    // The receiver claims the caption everywhere, so getting the button code without a title-bar
    // call shows which question comes first.
    QTest::newRow("on the button") << QPoint(730, 10) << long(WindowsCodes::HitMaxButton) << 1 << 0;
    QTest::newRow("beside it") << QPoint(690, 10) << long(WindowsCodes::HitCaption) << 1 << 1;
    QTest::newRow("top band over it") << QPoint(730, 1) << long(WindowsCodes::HitTop) << 0 << 0;
}

void TestQFramelessHelper::answersMaximizeButtonBeforeTitleBar()
{
    QFETCH(QPoint, local);
    QFETCH(long, code);
    QFETCH(int, buttonCalls);
    QFETCH(int, titleBarCalls);

    MaximizeButtonReceiver receiver;
    makeHost(&receiver);
    // Can be set this late because the slot reads the rectangle when asked, and has to be, as
    // mapToGlobal() needs the placed host. It spans local x 720 to 759 and y 0 to 31.
    receiver.button = QRect(host->mapToGlobal(QPoint(720, 0)), QSize(40, 32));
    QCOMPARE(hitTest(local), code);
    QCOMPARE(receiver.buttonCalls, buttonCalls);
    QCOMPARE(receiver.calls, titleBarCalls);
}

void TestQFramelessHelper::clickOnMaximizeButtonSendsSysCommand_data()
{
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<quint64>("command");
    QTest::newRow("maximise") << false << quint64(WindowsCodes::SysCommandMaximize);
    QTest::newRow("restore") << true << quint64(WindowsCodes::SysCommandRestore);
}

void TestQFramelessHelper::clickOnMaximizeButtonSendsSysCommand()
{
    QFETCH(bool, zoomed);
    QFETCH(quint64, command);

    makeHost(nullptr);
    const Win32Api::WindowHandle window = handleOf(host.get());
    if (zoomed)
        emulatedDesktop().zoomed.insert(window);
    long result = Untouched;
    QVERIFY(send(WindowsCodes::MsgNcLButtonDown, WindowsCodes::HitMaxButton, 0, &result));
    QCOMPARE(result, 0L);
    // The press is taken, with result 0, but acts on nothing; the command waits for the release.
    QVERIFY(emulatedDesktop().sysCommandCalls.empty());
    result = Untouched;
    QVERIFY(send(WindowsCodes::MsgNcLButtonUp, WindowsCodes::HitMaxButton, 0, &result));
    QCOMPARE(result, 0L);
    QCOMPARE(emulatedDesktop().sysCommandCalls.size(), size_t(1));
    QCOMPARE(emulatedDesktop().sysCommandCalls.front().window, window);
    QCOMPARE(quint64(emulatedDesktop().sysCommandCalls.front().command), command);
    // Both messages end at the backend; passing them on as well could start the system's own
    // button handling.
    QVERIFY(emulatedDesktop().defWindowProcCalls.empty());
}

KAVRI_TEST_MAIN(TestQFramelessHelper)
#include "tst_qframelesshelper.moc"
