// A frameless window with a real page under a real window manager (openbox),
// the pointer driven by xdotool as a user would. Runs on a virtual display of
// its own (see CMakeLists.txt): it moves the pointer and the windows.

#include <kavri/qframelesshelper.h>
#include <kavri/webengineview.h>

#include "kavritest.h"

#include <QtCore/QProcess>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWebEngineWidgets/QWebEnginePage>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

constexpr int PageTimeout = 30000;
const QRect Start(100, 100, 800, 600);
// Title bar: y 0 to 39 of the page; its button: x 680 to 759, y 5 to 34.
const QPoint InBar(200, 20);
const QPoint OnButton(720, 20);
const QPoint InContent(400, 300);

bool near(int actual, int expected, int slack)
{
    return qAbs(actual - expected) <= slack;
}

QString describe(const QRect &r)
{
    return QStringLiteral("(%1, %2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestSystemMoveWm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void draggingTheTitleBarMovesTheWindow();
    void draggingABorderResizes_data();
    void draggingABorderResizes();
    void buttonInTheTitleBarIsThePages();
    void doubleClickingTheTitleBarMaximises();

private:
    bool xdo(const QStringList &args);
    bool pointTo(QPoint local);
    QVariant page(const QString &expression);
    int pageInt(const char *name) { return page(QStringLiteral("state.") + QLatin1String(name)).toInt(); }

    std::unique_ptr<QWidget> host;
    WebEngineView *view = nullptr;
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
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("ready"), PageTimeout);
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
    QVERIFY(xdo({QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("1000")}));
    page(QStringLiteral("state.downs = state.ups = state.clicks = 0; state.buttons = -1; document.title = 'ready'"));
}

bool TestSystemMoveWm::xdo(const QStringList &args)
{
    const int status = QProcess::execute(QStringLiteral("xdotool"), args);
    // Each step is Qt's to see before the next: the window manager must have
    // the move request before the pointer does anything else.
    QTest::qWait(150);
    return status == 0;
}

// Puts the pointer on a point of the host and waits until the page has
// reported its title bar from there.
bool TestSystemMoveWm::pointTo(QPoint local)
{
    const int reports = pageInt("reports");
    const QPoint global = host->mapToGlobal(local);
    // Through a neighbour: a move to where the pointer already is moves nothing.
    if (!xdo({QStringLiteral("mousemove"), QString::number(global.x() + 3), QString::number(global.y())})
        || !xdo({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())}))
        return false;
    return QTest::qWaitFor([&] { return pageInt("reports") > reports; }, 5000);
}

QVariant TestSystemMoveWm::page(const QString &expression)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(expression, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        qWarning("no answer from the page to %s", qPrintable(expression));
    return result;
}

void TestSystemMoveWm::draggingTheTitleBarMovesTheWindow()
{
    QVERIFY(pointTo(InBar));
    const QPoint from = host->mapToGlobal(InBar);
    QVERIFY(xdo({QStringLiteral("mousedown"), QStringLiteral("1")}));
    // The move starts with the first motion and follows the pointer from there.
    QVERIFY(xdo({QStringLiteral("mousemove"), QString::number(from.x() + 2), QString::number(from.y() + 1)}));
    QVERIFY(xdo({QStringLiteral("mousemove"), QString::number(from.x() + 80), QString::number(from.y() + 40)}));
    QVERIFY(xdo({QStringLiteral("mousemove"), QString::number(from.x() + 150), QString::number(from.y() + 80)}));
    QVERIFY(xdo({QStringLiteral("mouseup"), QStringLiteral("1")}));

    const QPoint expected = Start.topLeft() + QPoint(148, 79);
    QTRY_VERIFY2(near(host->x(), expected.x(), 6) && near(host->y(), expected.y(), 6),
                 qPrintable(describe(host->geometry())));
    QCOMPARE(host->size(), Start.size());
    QCOMPARE(host->frameGeometry().topLeft(), host->pos());

    // The page never saw the press, so it believes no button is held when
    // the pointer moves on, and its button clicks as usual.
    QVERIFY(pointTo(InContent));
    QCOMPARE(pageInt("downs"), 0);
    QCOMPARE(pageInt("ups"), 0);
    QCOMPARE(pageInt("buttons"), 0);
    QVERIFY(pointTo(OnButton));
    QVERIFY(xdo({QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE(view->title(), QStringLiteral("clicked 1"));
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
    const QPoint from = host->mapToGlobal(grab);
    QVERIFY(xdo({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())}));
    QTRY_COMPARE(int(host->windowHandle()->cursor().shape()), cursor);

    QVERIFY(xdo({QStringLiteral("mousedown"), QStringLiteral("1")}));
    QVERIFY(xdo({QStringLiteral("mousemove"), QString::number(from.x() + drag.x() / 2),
                 QString::number(from.y() + drag.y() / 2)}));
    QVERIFY(xdo({QStringLiteral("mousemove"), QString::number(from.x() + drag.x()),
                 QString::number(from.y() + drag.y())}));
    QVERIFY(xdo({QStringLiteral("mouseup"), QStringLiteral("1")}));

    const auto close = [&] {
        const QRect g = host->geometry();
        return near(g.left(), expected.left(), 3) && near(g.top(), expected.top(), 3)
            && near(g.right(), expected.right(), 3) && near(g.bottom(), expected.bottom(), 3);
    };
    QTRY_VERIFY2(close(), qPrintable(describe(host->geometry())));

    // Back inside, the page's own cursor and events return.
    QVERIFY(pointTo(InContent));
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
    const QPoint from = host->mapToGlobal(OnButton);
    QVERIFY(xdo({QStringLiteral("mousedown"), QStringLiteral("1")}));
    QVERIFY(xdo({QStringLiteral("mousemove"), QString::number(from.x() - 100), QString::number(from.y() + 60)}));
    QVERIFY(xdo({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTRY_COMPARE(pageInt("ups"), 2);
    QCOMPARE(pageInt("downs"), 2);
    QCOMPARE(host->geometry(), Start);
}

void TestSystemMoveWm::doubleClickingTheTitleBarMaximises()
{
    const QStringList doubleClick{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                  QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")};
    QVERIFY(pointTo(InBar));
    QVERIFY(xdo(doubleClick));
    QTRY_VERIFY(host->isMaximized());
    const QRect available = host->windowHandle()->screen()->availableGeometry();
    QTRY_VERIFY2(host->width() > Start.width() && near(host->width(), available.width(), 2)
                     && near(host->height(), available.height(), 2),
                 qPrintable(describe(host->geometry())));
    QCOMPARE(pageInt("downs"), 0);

    QVERIFY(pointTo(InBar));
    QVERIFY(xdo(doubleClick));
    QTRY_VERIFY(!host->isMaximized());
    QTRY_COMPARE(host->geometry(), Start);
    QCOMPARE(pageInt("downs"), 0);
}

KAVRI_TEST_MAIN(TestSystemMoveWm)
#include "tst_systemmove_wm.moc"
