// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The frameless window's menu on Alt+Space and its keyboard moving and
// sizing: the rule over plain values, then the helper in a real window: on
// X11 Kavri's menu, on Windows (under wine) the system's, which the window
// keeps.

#include <kavri/framelesshelper.h>

#include "frameless/keyboardmoverules.h"

#include "kavritest.h"

#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Kavri;

Q_DECLARE_METATYPE(Kavri::KeyboardMode)
Q_DECLARE_METATYPE(Kavri::KeyboardKey)

class TestWindowMenu : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyboardStep_data();
    void keyboardStep();
    void menuItems();
    void moveAndSizeByKeys();
    void closeFromTheMenu();
    void altSpaceFromTheKeyboard();
};

void TestWindowMenu::keyboardStep_data()
{
    QTest::addColumn<KeyboardMode>("mode");
    QTest::addColumn<KeyboardKey>("key");
    QTest::addColumn<bool>("fine");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<bool>("done");

    // From (100, 100) 400x300, started at (50, 50) 400x300; at least 200x150, at most 500x1000.
    QTest::newRow("move right") << KeyboardMode::Move << KeyboardKey::Right << false << QRect(110, 100, 400, 300) << false;
    QTest::newRow("move up, fine") << KeyboardMode::Move << KeyboardKey::Up << true << QRect(100, 99, 400, 300) << false;
    QTest::newRow("move accepts") << KeyboardMode::Move << KeyboardKey::Accept << false << QRect(100, 100, 400, 300) << true;
    QTest::newRow("move cancels to the start") << KeyboardMode::Move << KeyboardKey::Cancel << false << QRect(50, 50, 400, 300) << true;
    QTest::newRow("other keys change nothing") << KeyboardMode::Move << KeyboardKey::Other << false << QRect(100, 100, 400, 300) << false;
    QTest::newRow("size wider") << KeyboardMode::Size << KeyboardKey::Right << false << QRect(100, 100, 410, 300) << false;
    QTest::newRow("size shorter, fine") << KeyboardMode::Size << KeyboardKey::Up << true << QRect(100, 100, 400, 299) << false;
    QTest::newRow("size cancels to the start") << KeyboardMode::Size << KeyboardKey::Cancel << false << QRect(50, 50, 400, 300) << true;
}

void TestWindowMenu::keyboardStep()
{
    QFETCH(KeyboardMode, mode);
    QFETCH(KeyboardKey, key);
    QFETCH(bool, fine);
    QFETCH(QRect, expected);
    QFETCH(bool, done);
    const KeyboardOutcome outcome = Kavri::keyboardStep(mode, key, fine, QRect(100, 100, 400, 300),
                                                        QRect(50, 50, 400, 300), QSize(200, 150), QSize(500, 1000));
    QCOMPARE(outcome.geometry, expected);
    QCOMPARE(outcome.done, done);

    // The bounds hold at either end.
    const QSize minimum(200, 150);
    const QSize maximum(405, 1000);
    QCOMPARE(Kavri::keyboardStep(KeyboardMode::Size, KeyboardKey::Right, false, QRect(0, 0, 400, 300), QRect(),
                                 minimum, maximum).geometry.width(), 405);
    QCOMPARE(Kavri::keyboardStep(KeyboardMode::Size, KeyboardKey::Up, false, QRect(0, 0, 400, 155), QRect(),
                                 minimum, maximum).geometry.height(), 150);
}

namespace {

struct Window
{
    QWidget widget;
    QLineEdit *field;
    FramelessHelper helper;

    Window()
        : field(new QLineEdit(&widget))
        , helper(&widget)
    {
        auto *layout = new QVBoxLayout(&widget);
        layout->addWidget(field);
        widget.setGeometry(120, 120, 400, 300);
        widget.show();
        widget.activateWindow();
        field->setFocus();
    }
};

// Alt+Space in the focused widget (or what press does instead); then, while
// the menu is open, whatever inMenu does with it (its mnemonics, as a
// keyboard user would).
void openMenu(QWidget *focus, std::function<void(QMenu *)> inMenu, std::function<void()> press = {})
{
    // The shortcut belongs to the active window: after a keyboard grab a
    // loaded display may take a moment to give the activation back.
    focus->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(focus->window()));
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || menu->objectName() != QLatin1String("kavriWindowMenu") || seen)
            return;
        seen = true;
        poll.stop();
        inMenu(menu);
        if (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
    });
    poll.start();
    if (press)
        press();
    else
        QTest::keyClick(focus, Qt::Key_Space, Qt::AltModifier);
    QTRY_VERIFY(seen);
}

// Alt+Space as the window system delivers it, not as Qt's test events do:
// on Windows the keys of a window menu never reach Qt as key events.
bool pressAltSpaceOnTheKeyboard()
{
#ifdef Q_OS_WIN
    INPUT keys[4] = {};
    const WORD codes[4] = {VK_MENU, VK_SPACE, VK_SPACE, VK_MENU};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
    }
    return SendInput(4, keys, sizeof(INPUT)) == 4;
#else
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+space")}) == 0;
#endif
}

QStringList texts(const QMenu *menu, bool enabledOnly)
{
    QStringList out;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator() && (!enabledOnly || action->isEnabled()))
            out << action->text().remove(QLatin1Char('&'));
    }
    return out;
}

} // namespace

// Kavri's menu is for window systems without one of their own.
#ifdef Q_OS_WIN
#define KAVRI_NEEDS_KAVRIS_MENU() QSKIP("Windows opens the system's window menu (altSpaceFromTheKeyboard)")
#else
#define KAVRI_NEEDS_KAVRIS_MENU()
#endif

void TestWindowMenu::menuItems()
{
    KAVRI_NEEDS_KAVRIS_MENU();
    Window window;
    QVERIFY(QTest::qWaitForWindowActive(&window.widget));
    QStringList all;
    QStringList enabled;
    openMenu(window.field, [&](QMenu *menu) {
        all = texts(menu, false);
        enabled = texts(menu, true);
    });
    QCOMPARE(all, (QStringList{"Restore", "Move", "Size", "Minimise", "Maximise", "Close"}));
    QCOMPARE(enabled, (QStringList{"Move", "Size", "Minimise", "Maximise", "Close"}));

    // A window of fixed size can be neither sized nor maximised.
    window.widget.setFixedSize(400, 300);
    openMenu(window.field, [&](QMenu *menu) { enabled = texts(menu, true); });
    QCOMPARE(enabled, (QStringList{"Move", "Minimise", "Close"}));
}

void TestWindowMenu::moveAndSizeByKeys()
{
    KAVRI_NEEDS_KAVRIS_MENU();
    Window window;
    QVERIFY(QTest::qWaitForWindowActive(&window.widget));
    const QRect start = window.widget.geometry();

    // Move: two steps right and one down, then Escape puts it back.
    openMenu(window.field, [](QMenu *menu) { QTest::keyClick(menu, Qt::Key_M); });
    QTest::keyClick(&window.widget, Qt::Key_Right);
    QTest::keyClick(&window.widget, Qt::Key_Right);
    QTest::keyClick(&window.widget, Qt::Key_Down);
    QTRY_COMPARE(window.widget.geometry().topLeft(), start.topLeft() + QPoint(20, 10));
    QTest::keyClick(&window.widget, Qt::Key_Escape);
    QTRY_COMPARE(window.widget.geometry().topLeft(), start.topLeft());

    // Size: wider by one step, kept by Return; keys afterwards reach the page again.
    openMenu(window.field, [](QMenu *menu) { QTest::keyClick(menu, Qt::Key_S); });
    QTest::keyClick(&window.widget, Qt::Key_Right);
    QTest::keyClick(&window.widget, Qt::Key_Return);
    QTRY_COMPARE(window.widget.geometry().size(), start.size() + QSize(10, 0));
    window.field->clear();
    QTest::keyClicks(window.field, QStringLiteral("ok"));
    QCOMPARE(window.field->text(), QStringLiteral("ok"));
    QCOMPARE(window.widget.geometry().size(), start.size() + QSize(10, 0));
}

void TestWindowMenu::closeFromTheMenu()
{
    KAVRI_NEEDS_KAVRIS_MENU();
    auto *window = new Window;
    QVERIFY(QTest::qWaitForWindowActive(&window->widget));
    openMenu(window->field, [](QMenu *menu) { QTest::keyClick(menu, Qt::Key_C); });
    QTRY_VERIFY(!window->widget.isVisible());
    delete window;
}

// Real keys: on Windows the system's menu, with the items its styles allow,
// and not Kavri's as well; elsewhere Kavri's.
void TestWindowMenu::altSpaceFromTheKeyboard()
{
#ifndef Q_OS_WIN
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("needs xdotool for keys from the window system");
#endif
    Window window;
    QVERIFY(QTest::qWaitForWindowActive(&window.widget));
    const QStringList expected{"Move", "Size", "Minimise", "Maximise", "Close"};
    QStringList enabled;
#ifdef Q_OS_WIN
    const auto hwnd = HWND(window.widget.winId());
    bool systemMenu = false;
    bool kavrisMenu = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activePopupWidget()) {
            kavrisMenu = true;
            QApplication::activePopupWidget()->close();
        }
        const HWND shown = FindWindowW(L"#32768", nullptr);
        if (systemMenu || !shown || !IsWindowVisible(shown))
            return;
        systemMenu = true;
        // As the system enabled them for this window when it opened the menu.
        const HMENU menu = GetSystemMenu(hwnd, FALSE);
        const std::pair<UINT, const char *> items[] = {{SC_RESTORE, "Restore"}, {SC_MOVE, "Move"},
                                                       {SC_SIZE, "Size"},       {SC_MINIMIZE, "Minimise"},
                                                       {SC_MAXIMIZE, "Maximise"}, {SC_CLOSE, "Close"}};
        for (const auto &item : items) {
            const UINT state = GetMenuState(menu, item.first, MF_BYCOMMAND);
            if (state != UINT(-1) && !(state & (MF_GRAYED | MF_DISABLED)))
                enabled << QLatin1String(item.second);
        }
        EndMenu();
    });
    poll.start();
    QVERIFY(pressAltSpaceOnTheKeyboard());
    QTRY_VERIFY(systemMenu);
    QTest::qWait(200);
    QVERIFY(!kavrisMenu);
#else
    bool sent = false;
    openMenu(window.field, [&](QMenu *menu) { enabled = texts(menu, true); },
             [&] { sent = pressAltSpaceOnTheKeyboard(); });
    QVERIFY(sent);
#endif
    QCOMPARE(enabled, expected);
    // The keys went to the menu, not to the focused field.
    QCOMPARE(window.field->text(), QString());
}

KAVRI_TEST_MAIN(TestWindowMenu)
#include "tst_windowmenu.moc"
