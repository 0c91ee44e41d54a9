// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTS_CLOSINGMENUMODULE_H
#define KAVRI_TESTS_CLOSINGMENUMODULE_H

#include <kavri/eventmodule.h>

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

namespace KavriTest {

// The "menu" module: its menu's "Close window" closes the window with
// deleteLater, so the window may go while the menu's request is still running.
class ClosingMenuModule : public EventModule
{
public:
    explicit ClosingMenuModule(QWidget *window) : EventModule("menu"), window(window) {}
    void contextMenu(const json &, QMenu *menu) override
    {
        QPointer<QWidget> target = window;
        menu->addAction(QStringLiteral("Stay"));
        QObject::connect(menu->addAction(QStringLiteral("Close window")), &QAction::triggered, [target] {
            if (target)
                target->deleteLater();
        });
    }

private:
    QPointer<QWidget> window;
};

} // namespace KavriTest

#endif // KAVRI_TESTS_CLOSINGMENUMODULE_H
