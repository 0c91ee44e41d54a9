// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FRAMELESS_WINDOWMENU_H
#define KAVRI_FRAMELESS_WINDOWMENU_H

#include "frameless/keyboardmoverules.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>

class QMenu;
class QWidget;

namespace Kavri {

/*
 * The window menu of a frameless window, on Alt+Space as the platforms'
 * own: Restore, Move, Size, Minimise, Maximise and Close, at the window's
 * top-left corner. A frameless window has no such menu of the system's.
 * Move and Size go on with the arrow keys (Ctrl for single pixels) until
 * Return, or Escape, which puts the window back; a click ends them too.
 */
class WindowMenu : public QObject
{
    Q_OBJECT
public:
    WindowMenu(QWidget *window, QObject *parent);
    ~WindowMenu() override;

    // Opens the menu; returns when it has closed.
    void open();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void begin(KeyboardMode mode);
    void end();

    QPointer<QWidget> window;
    QPointer<QMenu> menu;
    bool active = false;
    KeyboardMode mode = KeyboardMode::Move;
    QRect started;
};

} // namespace Kavri

#endif // KAVRI_FRAMELESS_WINDOWMENU_H
