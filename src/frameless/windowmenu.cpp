// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "frameless/windowmenu.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>
// QtWidgets holds it in Qt 5, QtGui in Qt 6.
#include <QShortcut>
#include <QtWidgets/QWidget>

namespace Kavri {

namespace {

// Opens a window menu on Alt+Space and lets the keyboard move or resize the window, with
// keyboardStep() working out each new geometry. open() waits in the menu's own event loop and then
// acts on the chosen entry. Move and Size lead to begin(), which grabs the keyboard and installs
// the event filter. eventFilter() feeds key presses to keyboardStep() until it reports the end or
// another event breaks in, and end() takes back the grab and the filter.
KeyboardKey keyOf(int key)
{
    switch (key) {
    case Qt::Key_Left: return KeyboardKey::Left;
    case Qt::Key_Right: return KeyboardKey::Right;
    case Qt::Key_Up: return KeyboardKey::Up;
    case Qt::Key_Down: return KeyboardKey::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter: return KeyboardKey::Accept;
    case Qt::Key_Escape: return KeyboardKey::Cancel;
    default: return KeyboardKey::Other;
    }
}

} // namespace

WindowMenu::WindowMenu(QWidget *window, QObject *parent)
    : QObject(parent)
    , window(window)
{
    // Any widget of the window, the page's included, has the focus.
    auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &WindowMenu::open);
}

WindowMenu::~WindowMenu()
{
    // Closing the menu ends the exec() that open() may still be waiting in; open() then finds its
    // self pointer null and leaves.
    if (menu)
        menu->close();
    if (active)
        end();
}

void WindowMenu::open()
{
    if (!window || menu || active)
        return;
    QWidget *const target = window;
    // Full screen counts as maximised: only Restore, Minimise and Close are enabled then. With
    // equal minimum and maximum sizes, say 400x300, Size and Maximise are off but Move stays.
    const bool maximized = target->isMaximized() || target->isFullScreen();
    const bool fixed = target->minimumSize() == target->maximumSize();

    // On the heap: the window, its parent, may go while it is open.
    QPointer<QMenu> shown = new QMenu(target);
    shown->setObjectName(QStringLiteral("kavriWindowMenu"));
    QAction *restore = shown->addAction(tr("&Restore"));
    restore->setEnabled(maximized);
    QAction *move = shown->addAction(tr("&Move"));
    move->setEnabled(!maximized);
    QAction *size = shown->addAction(tr("&Size"));
    size->setEnabled(!maximized && !fixed);
    QAction *minimize = shown->addAction(tr("Mi&nimise"));
    QAction *maximize = shown->addAction(tr("Ma&ximise"));
    maximize->setEnabled(!maximized && !fixed);
    shown->addSeparator();
    QAction *close = shown->addAction(tr("&Close"));
    close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    // Opened from the keyboard: its first item is the current one.
    shown->setActiveAction(maximized ? restore : move);

    menu = shown;
    const QPointer<WindowMenu> self(this);
    QAction *chosen = shown->exec(target->mapToGlobal(QPoint(0, 0)));
    // If the window went while the menu was open, it took the menu along and this deletes null.
    // The chosen action dies with the menu, so below it is only compared, not dereferenced; a
    // dismissed menu gives null and matches no entry.
    delete shown.data();
    // self comes first, as reading window needs this object alive.
    if (!self || !window)
        return;
    menu = nullptr;
    if (chosen == restore)
        target->showNormal();
    else if (chosen == move)
        begin(KeyboardMode::Move);
    else if (chosen == size)
        begin(KeyboardMode::Size);
    else if (chosen == minimize)
        target->showMinimized();
    else if (chosen == maximize)
        target->showMaximized();
    else if (chosen == close)
        target->close();
}

void WindowMenu::begin(KeyboardMode chosen)
{
    mode = chosen;
    active = true;
    started = window->geometry();
    // The grab brings the keys to the window itself instead of the focused child, which is where
    // the filter watches.
    window->grabKeyboard();
    window->installEventFilter(this);
}

void WindowMenu::end()
{
    active = false;
    if (window) {
        window->releaseKeyboard();
        window->removeEventFilter(this);
    }
}

bool WindowMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window || !active)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const KeyboardOutcome outcome =
            keyboardStep(mode, keyOf(key->key()), key->modifiers().testFlag(Qt::ControlModifier), window->geometry(),
                         started, window->minimumSize(), window->maximumSize());
        if (outcome.geometry != window->geometry())
            window->setGeometry(outcome.geometry);
        if (outcome.done)
            end();
        return true;
    }
    case QEvent::KeyRelease:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        // Ends the mode without going back to the starting geometry, and lets the event through to
        // the window.
        end();
        return false;
    default:
        return false;
    }
}

} // namespace Kavri
