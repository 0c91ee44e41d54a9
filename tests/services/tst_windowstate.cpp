// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Window state under a real window manager (openbox, KAVRI_TEST_WINDOW_MANAGER):
// a window moved by the window manager, or maximised, comes back so in a
// new window, as on the application's next run.

#include <kavri/windowstate.h>

#include "kavritest.h"

#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

// Returns once the window is exposed, because the window manager can move only a window that is on
// the screen.
bool shown(QWidget &window)
{
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Asks the window manager itself to move the window.
bool moveByWindowManager(QWidget &window, QPoint to)
{
    // Success means that xdotool ran, not that the window has moved yet, so the caller polls for
    // the new place.
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("windowmove"), QString::number(window.winId()), QString::number(to.x()),
                              QString::number(to.y())})
        == 0;
}

} // namespace

class TestWindowState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Runs before each test, so no test finds a place saved by the one before.
    void init();
    void movedWindowComesBack();
    void maximisedWindowComesBackMaximised();
    void placeOffEveryScreenIsBroughtBack();

private:
    QTemporaryDir config;
};

void TestWindowState::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("KAVRI_TEST_WINDOW_MANAGER"))
        QSKIP("needs a window manager (KAVRI_TEST_WINDOW_MANAGER)");
    QVERIFY(config.isValid());
    // The application's own settings, here in a folder of the test's.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // Set before any QSettings is made, as it affects only those made later. Together with the
    // names below it sends a plain QSettings() to the test's folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    QCoreApplication::setOrganizationName(QStringLiteral("kavri-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("windowstate"));
}

void TestWindowState::init()
{
    QSettings().clear();
}

void TestWindowState::movedWindowComesBack()
{
    QRect before;
    {
        // The block ends the first window and its WindowState before the second pair is made, as
        // the end of a run would.
        QWidget window;
        Kavri::WindowState place(&window);
        QVERIFY(!place.restore());
        // Nothing saved: centred on the primary screen at its own size.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // One pixel of leeway, since halving odd widths rounds.
        QVERIFY(qAbs(window.geometry().center().x() - area.center().x()) <= 1);
        window.resize(500, 300);
        QVERIFY(shown(window));
        QVERIFY(moveByWindowManager(window, QPoint(230, 170)));
        // pos() counts the window's frame and geometry() does not, so the place is checked roughly
        // and not as exactly 230.
        QTRY_VERIFY(window.geometry().topLeft() != QPoint(0, 0) && window.pos().x() >= 200);
        window.resize(520, 310);
        QTRY_COMPARE(window.size(), QSize(520, 310));
        // Taken after the window has settled: the second window must match what the window manager
        // made of it, not the numbers asked for.
        before = window.geometry();
        window.close();
    }
    QWidget again;
    Kavri::WindowState place(&again);
    QVERIFY(place.restore());
    QVERIFY(shown(again));
    QTRY_COMPARE(again.geometry(), before);
}

void TestWindowState::maximisedWindowComesBackMaximised()
{
    QRect normal;
    {
        QWidget window;
        Kavri::WindowState place(&window);
        window.setGeometry(300, 200, 400, 250);
        QVERIFY(shown(window));
        QTRY_COMPARE(window.size(), QSize(400, 250));
        normal = window.geometry();
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        // The maximised state can be reported before the new size arrives; a width over 400 shows
        // that the window really grew.
        QTRY_VERIFY(window.width() > 400);
        window.close();
    }
    QWidget again;
    Kavri::WindowState place(&again);
    QVERIFY(place.restore());
    QVERIFY(shown(again));
    QTRY_VERIFY(again.isMaximized());
    // Leaving the maximised state must give the earlier place, so that has to be saved apart from
    // the maximised size.
    again.showNormal();
    QTRY_COMPARE(again.geometry(), normal);
}

// Saved on a screen that is gone, beyond every screen there is.
void TestWindowState::placeOffEveryScreenIsBroughtBack()
{
    {
        QSettings settings;
        // The keys a WindowState made without a name reads. The corner lies far outside, and 5000
        // is taller than an ordinary screen, so the window has to be both moved and shortened.
        settings.setValue(QStringLiteral("kavri/windows/main/geometry"), QRect(6000, 4000, 700, 5000));
        settings.setValue(QStringLiteral("kavri/windows/main/maximized"), false);
        settings.setValue(QStringLiteral("kavri/windows/main/screen"), QStringLiteral("a screen long gone"));
    }
    QWidget window;
    Kavri::WindowState place(&window);
    // A place that no longer fits still counts as saved.
    QVERIFY(place.restore());
    QVERIFY(shown(window));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The whole window must lie inside the free area, not just a corner; on failure the message
    // gives its place and size.
    QTRY_VERIFY2(area.contains(window.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(window.x())
                                                                   .arg(window.y())
                                                                   .arg(window.width())
                                                                   .arg(window.height())));
    // Only what does not fit may change: the width of 700 is kept, which needs a screen at least
    // that wide.
    QCOMPARE(window.width(), 700);
}

KAVRI_TEST_MAIN(TestWindowState)
#include "tst_windowstate.moc"
