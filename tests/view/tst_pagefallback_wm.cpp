// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// A frameless window whose page cannot draw, under a real window manager
// (openbox) with the pointer driven by xdotool: the native fallback over the
// page must show on the screen, move the window and close it. Runs on a
// virtual display of its own (see CMakeLists.txt).

#include <kavri/qframelesshelper.h>
#include <kavri/webengineview.h>

#include "kavritest.h"
#include "screencapture.h"
#include "view/pagefallback.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QWebEnginePage>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {

// Opens a frameless window around a view, makes its page fail in several ways, and checks the
// pixels on the screen and the position known to the X server besides the state of the widgets.
// Page and fallback each have a plain colour of their own, so a capture shows which of them is
// drawn. openWindow builds the window for each test and cleanup destroys it. A failed check inside
// openWindow leaves only that helper, so each test asks currentTestFailed right after calling it.
constexpr int PageTimeout = 30000;
const QRect Start(100, 100, 800, 600);
// Must agree with the background in PageHtml, #ff00ff, or pageOnScreen never holds.
const QColor PageColour(255, 0, 255);
// The colour in FallbackStyle in decimal: 0x12 is 18, 0xab is 171 and 0x34 is 52.
const QColor FallbackColour(18, 171, 52);
const QByteArray PageHtml = "<!DOCTYPE html><html style=\"background:#ff00ff\"><body>page</body></html>";
const QString FallbackStyle = QStringLiteral("#kavriPageFallback { background: #12ab34; }");
// Below the fallback's bar, away from its text and button.
const QRect Body(0, 60, 800, 440);

enum class Failure { LoadFailed, Crashed, Refused };

// A port that nothing listens on, until a server is started on it.
quint16 closedPort()
{
    // Without a port argument the system picks a free one. The probe closes on return, which
    // leaves the number free for a server started later.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Answers every request with the page.
class PageServer : public QTcpServer
{
public:
    PageServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // The request is not parsed: the first bytes to arrive bring the answer,
                    // whatever path they ask for.
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(PageHtml.size()) + "\r\n\r\n" + PageHtml);
                    // Closes only after the pending bytes are written, so the page arrives whole.
                    socket->disconnectFromHost();
                });
                // Deletion is deferred because the socket is still emitting its own signal here.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};

// The pid is 0 while no render process runs, and kill with 0 would signal the test's own process
// group, hence the check before the call.
bool killRenderer(QWebEnginePage *page)
{
    const qint64 pid = page->renderProcessPid();
    return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
}

} // namespace

Q_DECLARE_METATYPE(Failure)

class TestPageFallbackWm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void failedPageLeavesAWindowToMoveAndClose_data();
    void failedPageLeavesAWindowToMoveAndClose();
    void reloadLoadsThePageOnceItAnswers();
    void failedReloadOfALoadedPage();
    void crashedRendererIsReloadedUpToTheLimit();
    void disabledFallbackStaysHidden();
    void abandonedLoadShowsNothing_data();
    void abandonedLoadShowsNothing();

private:
    void openWindow(const QUrl &url);
    QImage screen() { return KavriTest::captureWindow(host->winId()); }
    // Body is relative to the window's top left corner, as is the capture, so this works wherever
    // the window stands.
    bool pageOnScreen() { return KavriTest::shareOf(screen(), Body, PageColour) > 0.9; }
    // Besides covering most of Body, the fallback must leave no pixel of the page's colour: a page
    // showing through in places does not pass.
    bool fallbackOnScreen()
    {
        const QImage image = screen();
        return KavriTest::shareOf(image, Body, FallbackColour) > 0.5 && KavriTest::shareOf(image, Body, PageColour) == 0;
    }
    Kavri::PageFallback *fallback() const { return view->findChild<Kavri::PageFallback *>(); }
    bool xdo(const QStringList &args);
    bool moveTo(QPoint global);
    QPoint serverPosition();

    QTemporaryDir dir;
    QUrl goodPage;
    // Owns the view and the helper through Qt's parent links, so resetting it takes the whole
    // window down.
    std::unique_ptr<QWidget> host;
    // Valid from openWindow to cleanup; the view is deleted with host.
    WebEngineView *view = nullptr;
};

// A skip here skips every test of the class, as none of them can do without the window system.
void TestPageFallbackWm::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    if (!KavriTest::canCaptureScreen())
        QSKIP("ImageMagick's import is missing: the screen cannot be checked");
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("good.html")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(PageHtml);
    file.close();
    goodPage = QUrl::fromLocalFile(file.fileName());
}

void TestPageFallbackWm::cleanup()
{
    // A test that failed in mid-drag may have left the button pressed, which would spoil the
    // pointer actions of the next one.
    if (QTest::currentTestFailed())
        xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    host.reset();
}

// Returns once the window is exposed and stands at Start, from which the drag distances are
// measured.
void TestPageFallbackWm::openWindow(const QUrl &url)
{
    host = std::make_unique<QWidget>();
    host->setWindowTitle(QStringLiteral("fallback test"));
    view = new WebEngineView(url, host.get());
    view->setPageFallback(true, FallbackStyle);
    auto *layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    new QFramelessHelper(host.get(), view, false, host.get());
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    // Once shown: Qt 6 may keep a position set before as stale.
    host->setGeometry(Start);
    // The window manager applies the geometry in its own time, so it is awaited and not assumed.
    QTRY_COMPARE(host->geometry(), Start);
}

// QProcess::execute gives a negative value if the program cannot start or crashes, so only 0
// counts as success. The short wait runs the event loop, which lets the window handle the input
// just sent.
bool TestPageFallbackWm::xdo(const QStringList &args)
{
    const int status = QProcess::execute(QStringLiteral("xdotool"), args);
    QTest::qWait(50);
    return status == 0;
}

// Takes screen coordinates. With --sync xdotool waits for the pointer to arrive, so a click that
// follows does not land at the old place.
bool TestPageFallbackWm::moveTo(QPoint global)
{
    return xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                QString::number(global.y())});
}

// Asks the X server, because Qt knows of a move only after it has handled the event for it. The
// output has lines such as X=100, where the number starts at index 2. A timeout gives (0, 0),
// which differs from Start.
QPoint TestPageFallbackWm::serverPosition()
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

void TestPageFallbackWm::failedPageLeavesAWindowToMoveAndClose_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::newRow("load failed") << Failure::LoadFailed;
    QTest::newRow("renderer crashed") << Failure::Crashed;
    QTest::newRow("document refused") << Failure::Refused;
}

void TestPageFallbackWm::failedPageLeavesAWindowToMoveAndClose()
{
    QFETCH(Failure, failure);
    // Only the load failure starts from a dead address; the other two need a page that first loads
    // and draws.
    const QUrl start = failure == Failure::LoadFailed
        ? QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()))
        : goodPage;
    openWindow(start);
    if (QTest::currentTestFailed())
        return;
    if (failure != Failure::LoadFailed) {
        // The page paints in an opaque frameless window, on both flavours.
        QTRY_VERIFY_WITH_TIMEOUT(pageOnScreen(), PageTimeout);
        QVERIFY(!fallback()->isVisible());
        if (failure == Failure::Crashed) {
            // With recovery on, the view would reload the page after the kill and the fallback
            // would not appear.
            view->setCrashRecoveryEnabled(false);
            QSignalSpy gone(view, &WebEngineView::pageGone);
            QVERIFY(killRenderer(view->page()));
            QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, PageTimeout);
            QCOMPARE(gone.first().first().toBool(), true);
        } else {
            // Shown, without the bridge; the same colours as the page, so
            // that only the fallback may differ on the screen.
            view->setNavigationRestricted(false);
            // Percent encoding is needed because the # of the colour would otherwise begin the
            // URL's fragment and cut the document short.
            view->load(QUrl(QStringLiteral("data:text/html,") + QString::fromLatin1(PageHtml.toPercentEncoding())));
        }
    }
    const Kavri::FallbackReason expected = failure == Failure::LoadFailed ? Kavri::FallbackReason::LoadFailed
        : failure == Failure::Crashed                                     ? Kavri::FallbackReason::Crashed
                                                                          : Kavri::FallbackReason::Refused;
    QTRY_COMPARE_WITH_TIMEOUT(int(fallback()->reason()), int(expected), PageTimeout);
    QVERIFY(fallback()->isVisible());
    // The widget may be visible before its pixels reach the screen, hence a second wait.
    QTRY_VERIFY_WITH_TIMEOUT(fallbackOnScreen(), 10000);

    // The bar is the title bar now, its button is not, and nothing of the page is.
    const QPoint inBar = host->pos() + QPoint(200, 18);
    auto *close = fallback()->findChild<QPushButton *>(QStringLiteral("kavriFallbackClose"));
    QVERIFY(close && close->isVisible());
    const QPoint onClose = close->mapToGlobal(close->rect().center());
    QVERIFY(view->checkTitleBar(inBar));
    QVERIFY(!view->checkTitleBar(onClose));
    // A point inside Body: the fallback covers it, but it must not drag the window.
    QVERIFY(!view->checkTitleBar(host->pos() + QPoint(400, 300)));

    // Drag the bar: the window manager moves the window.
    QVERIFY(moveTo(inBar));
    QVERIFY(xdo({QStringLiteral("mousedown"), QStringLiteral("1")}));
    // It follows the pointer from its first motion after the grab.
    for (int step = 1; step <= 15 && serverPosition() == Start.topLeft(); ++step)
        QVERIFY(moveTo(inBar + QPoint(2 * step, step)));
    // Measured from where the button went down, so the window should end near (250, 180).
    QVERIFY(moveTo(inBar + QPoint(150, 80)));
    // Motion made before the window manager takes hold is lost. If that takes eight steps, the
    // window lags by (16, 8), which the limits of 16 and 10 still admit.
    QTRY_VERIFY2(qAbs(serverPosition().x() - (Start.x() + 150)) <= 16
                     && qAbs(serverPosition().y() - (Start.y() + 80)) <= 10,
                 qPrintable(QStringLiteral("at %1, %2").arg(serverPosition().x()).arg(serverPosition().y())));
    QVERIFY(xdo({QStringLiteral("mouseup"), QStringLiteral("1")}));
    // Qt must have learned the new position as well, since mapToGlobal below is computed from it.
    QTRY_VERIFY(qAbs(host->x() - (Start.x() + 150)) <= 16);

    // And its button closes it.
    QVERIFY(moveTo(close->mapToGlobal(close->rect().center())));
    QVERIFY(xdo({QStringLiteral("click"), QStringLiteral("1")}));
    // Closing only hides the window; the object lives until cleanup resets it.
    QTRY_VERIFY(!host->isVisible());
}

void TestPageFallbackWm::reloadLoadsThePageOnceItAnswers()
{
    // Kept so that the server can later appear at the very address that failed.
    const quint16 port = closedPort();
    openWindow(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(int(fallback()->reason()), int(Kavri::FallbackReason::LoadFailed), PageTimeout);

    // The development server comes up; the user clicks Reload.
    PageServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, port));
    auto *reload = fallback()->findChild<QPushButton *>(QStringLiteral("kavriFallbackReload"));
    QVERIFY(reload && reload->isVisible());
    // The real pointer is used, so the button must also be reachable on the screen and not merely
    // exist.
    QVERIFY(moveTo(reload->mapToGlobal(reload->rect().center())));
    QVERIFY(xdo({QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_VERIFY_WITH_TIMEOUT(!fallback()->isVisible(), PageTimeout);
    // A hidden fallback is not enough: the page itself must be drawn again.
    QTRY_VERIFY_WITH_TIMEOUT(pageOnScreen(), PageTimeout);
}

// The development server stops while its page is open, and the page reloads.
void TestPageFallbackWm::failedReloadOfALoadedPage()
{
    // Held by pointer so that it can be destroyed while the page is still open.
    auto server = std::make_unique<PageServer>();
    QVERIFY(server->listen(QHostAddress::LocalHost));
    openWindow(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server->serverPort())));
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(pageOnScreen(), PageTimeout);
    // Closes the listening socket, so the reload finds nobody at the address.
    server.reset();
    view->reload();
    QTRY_COMPARE_WITH_TIMEOUT(int(fallback()->reason()), int(Kavri::FallbackReason::LoadFailed), PageTimeout);
    // The page was drawn before the reload, so this also shows that none of its old picture is
    // left in Body.
    QTRY_VERIFY_WITH_TIMEOUT(fallbackOnScreen(), 10000);
}

void TestPageFallbackWm::crashedRendererIsReloadedUpToTheLimit()
{
    openWindow(goodPage);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(view->isCrashRecoveryEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(pageOnScreen(), PageTimeout);
    QSignalSpy gone(view, &WebEngineView::pageGone);
    // Made after the first page is on the screen, so that its count can be compared with the
    // number of crashes.
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);

    // Two crashes within the minute: each time the page comes back by itself.
    for (int crash = 1; crash <= 2; ++crash) {
        QVERIFY(killRenderer(view->page()));
        // The count grows over the loop, so each pass waits for its own crash and not for an
        // earlier one.
        QTRY_COMPARE_WITH_TIMEOUT(gone.count(), crash, PageTimeout);
        QCOMPARE(gone.last().first().toBool(), true);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), crash, PageTimeout);
        QVERIFY(loaded.last().first().toBool());
        QTRY_VERIFY_WITH_TIMEOUT(pageOnScreen(), PageTimeout);
        QVERIFY(!fallback()->isVisible());
    }

    // The third: the view stops reloading and says so.
    QSignalSpy started(view, &QWebEngineView::loadStarted);
    QVERIFY(killRenderer(view->page()));
    QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 3, PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(int(fallback()->reason()), int(Kavri::FallbackReason::Crashed), PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(fallbackOnScreen(), 10000);
    // That nothing happens cannot be awaited, so a fixed second gives a late reload time to show
    // itself in started.
    QTest::qWait(1000);
    QCOMPARE(started.count(), 0);
}

void TestPageFallbackWm::disabledFallbackStaysHidden()
{
    openWindow(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort())));
    if (QTest::currentTestFailed())
        return;
    view->setPageFallback(false);
    QVERIFY(!view->isPageFallbackEnabled());
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, PageTimeout);
    // The reason is recorded even though nothing is shown, which is what the last step of this
    // test relies on.
    QCOMPARE(int(fallback()->reason()), int(Kavri::FallbackReason::LoadFailed));
    QVERIFY(!fallback()->isVisible());
    // The point that counts as title bar while the fallback is up must not do so while it is
    // hidden.
    QVERIFY(!view->checkTitleBar(host->pos() + QPoint(200, 18)));

    // Turned on again, it shows what it kept.
    view->setPageFallback(true);
    QVERIFY(fallback()->isVisible());
}

// A load that nobody finishes is no failure of the page: the page before it
// stays and draws.
void TestPageFallbackWm::abandonedLoadShowsNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("navigation turned back") << QStringLiteral("restricted");
    QTest::newRow("load stopped") << QStringLiteral("stop");
    QTest::newRow("load replaced") << QStringLiteral("replace");
}

void TestPageFallbackWm::abandonedLoadShowsNothing()
{
    QFETCH(QString, how);
    openWindow(goodPage);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(pageOnScreen(), PageTimeout);
    // Accepts and never answers.
    QTcpServer silent;
    // Nothing takes the connection from the queue or writes to it, so a load from this address
    // stays pending.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QUrl hanging(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    if (how == QLatin1String("restricted")) {
        view->setNavigationRestricted(true);
        // Started by the page's own script while the restriction is on, so the view turns it back.
        view->page()->runJavaScript(QStringLiteral("location.href = 'data:text/html,elsewhere'"));
    } else {
        // Allowed first, so that the load reaches the server and does not become a second case of
        // a navigation turned back.
        view->allowOrigin(hanging);
        view->load(hanging);
        // Makes sure the load is under way: stopping or replacing it earlier would not test an
        // abandoned one.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), PageTimeout);
        if (how == QLatin1String("stop"))
            view->stop();
        else
            view->load(goodPage);
    }
    // Leaves time for a fallback raised late by mistake, as there is no event to wait for.
    QTest::qWait(2000);
    QVERIFY2(!fallback()->isVisible(), qPrintable(QStringLiteral("reason %1 after %2 loads finished")
                                                      .arg(int(fallback()->reason()))
                                                      .arg(finished.count())));
    // Holds for each case: the old page never left in the first two, and the third loads it again.
    QTRY_VERIFY_WITH_TIMEOUT(pageOnScreen(), PageTimeout);
}

KAVRI_TEST_MAIN(TestPageFallbackWm)
#include "tst_pagefallback_wm.moc"
