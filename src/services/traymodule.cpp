// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/traymodule.h>

#include "services/traymenu.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QSystemTrayIcon>

namespace Kavri {

class TrayModulePrivate
{
public:
    // The menu's widgets are made on first use: a module may be made
    // before the QApplication, to write its types.
    QMenu &theMenu()
    {
        if (!menu)
            menu = std::make_unique<QMenu>();
        return *menu;
    }

    std::unique_ptr<QMenu> menu;
    QSystemTrayIcon *icon = nullptr;
};

namespace {

const char *reasonName(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return "click";
    case QSystemTrayIcon::DoubleClick:
        return "double-click";
    case QSystemTrayIcon::MiddleClick:
        return "middle-click";
    case QSystemTrayIcon::Context:
        return "context";
    default:
        return "unknown";
    }
}

QIcon iconFor(const std::string &name)
{
    QIcon fallback = QGuiApplication::windowIcon();
    if (fallback.isNull())
        fallback = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    return name.empty() ? fallback : QIcon::fromTheme(QString::fromStdString(name), fallback);
}

void throwIf(const std::optional<ServiceProblem> &problem)
{
    if (problem)
        throw CommandError(problem->code, problem->message);
}

} // namespace

TrayModule::TrayModule(std::string name)
    : CommandModule(std::move(name))
    , d(std::make_unique<TrayModulePrivate>())
{
    command("available", [] { return QSystemTrayIcon::isSystemTrayAvailable(); });
    command("show", {"tooltip", "icon"}, [this](const std::optional<std::string> &tooltip, const std::optional<std::string> &icon) {
        throwIf(trayIconProblem(tooltip.value_or(std::string()), icon.value_or(std::string())));
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            throw CommandError("EUNAVAILABLE", "the desktop has no system tray");
        if (!d->icon) {
            d->icon = new QSystemTrayIcon(this);
            d->icon->setContextMenu(&d->theMenu());
            connect(d->icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
                send("activated", json{{"reason", reasonName(reason)}});
            });
        }
        QSystemTrayIcon *const tray = d->icon;
        tray->setIcon(iconFor(icon.value_or(std::string())));
        tray->setToolTip(QString::fromStdString(tooltip.value_or(std::string())));
        tray->show();
    });
    command("hide", [this] {
        if (d->icon)
            d->icon->hide();
    });
    command("setMenu", {"items"}, [this](const std::vector<TrayItem> &items) {
        throwIf(trayMenuProblem(items));
        QMenu &menu = d->theMenu();
        menu.clear();
        for (const TrayItem &item : items) {
            const TrayItemKind kind = item.kind.value_or(TrayItemKind::Item);
            if (kind == TrayItemKind::Separator) {
                menu.addSeparator();
                continue;
            }
            // Shown as written: an '&' of the page's is no mnemonic.
            QAction *const action =
                menu.addAction(QString::fromStdString(*item.label).replace(QLatin1Char('&'), QStringLiteral("&&")));
            action->setEnabled(item.enabled.value_or(true));
            if (kind == TrayItemKind::Check) {
                action->setCheckable(true);
                action->setChecked(item.checked.value_or(false));
            }
            const std::string id = *item.id;
            connect(action, &QAction::triggered, this, [this, id, action](bool checked) {
                json choice = {{"id", id}};
                if (action->isCheckable())
                    choice["checked"] = checked;
                send("chosen", choice);
            });
        }
    });
}

TrayModule::~TrayModule()
{
    // The icon goes first: it holds the menu, which goes with d.
    delete d->icon;
}

} // namespace Kavri
