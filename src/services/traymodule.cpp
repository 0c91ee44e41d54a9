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

// Puts one system tray icon and its menu under a page's control. The constructor registers the
// commands and the two pushes: "show" makes the icon at its first success and afterwards only
// updates it, while "setMenu" refills the one menu the icon points to, so the two may come in
// either order. Clicks and chosen entries go back to the page as "activated" and "chosen".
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

    // Owned here, not by the icon: QSystemTrayIcon::setContextMenu takes no ownership.
    std::unique_ptr<QMenu> menu;
    // Null until "show" first succeeds, then a child of the module.
    QSystemTrayIcon *icon = nullptr;
};

namespace {

// None for a click Qt cannot name.
std::optional<TrayActivationReason> reasonOf(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return TrayActivationReason::Click;
    case QSystemTrayIcon::DoubleClick:
        return TrayActivationReason::DoubleClick;
    case QSystemTrayIcon::MiddleClick:
        return TrayActivationReason::MiddleClick;
    case QSystemTrayIcon::Context:
        return TrayActivationReason::Context;
    default:
        return std::nullopt;
    }
}

QIcon iconFor(const std::string &name)
{
    // Stands in for an empty name and for a name the icon theme does not have. An application
    // without a window icon gets the style's computer icon.
    QIcon fallback = QGuiApplication::windowIcon();
    if (fallback.isNull())
        fallback = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    return name.empty() ? fallback : QIcon::fromTheme(QString::fromStdString(name), fallback);
}

// Called first in "show" and "setMenu", so that refused input leaves the icon and the menu as they
// were.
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
    declarePush<TrayActivationReason>("activated");
    declarePush<TrayChoice>("chosen");
    command("available", [] { return QSystemTrayIcon::isSystemTrayAvailable(); });
    command("show", {"tooltip", "icon"}, [this](const std::optional<std::string> &tooltip, const std::optional<std::string> &icon) {
        throwIf(trayIconProblem(tooltip.value_or(std::string()), icon.value_or(std::string())));
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            throw CommandError("EUNAVAILABLE", "the desktop has no system tray");
        // Made and connected once. Connecting at each "show" would push a single click several
        // times.
        if (!d->icon) {
            d->icon = new QSystemTrayIcon(this);
            d->icon->setContextMenu(&d->theMenu());
            connect(d->icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
                if (const auto known = reasonOf(reason))
                    push("activated", *known);
            });
        }
        QSystemTrayIcon *const tray = d->icon;
        tray->setIcon(iconFor(icon.value_or(std::string())));
        tray->setToolTip(QString::fromStdString(tooltip.value_or(std::string())));
        tray->show();
    });
    command("hide", [this] {
        // Hiding before the first "show" does nothing and is no error.
        if (d->icon)
            d->icon->hide();
    });
    command("setMenu", {"items"}, [this](const std::vector<TrayItem> &items) {
        // The whole list is checked before clear(), so a refused menu leaves the old one standing.
        // It also guarantees the id and label dereferenced below.
        throwIf(trayMenuProblem(items));
        QMenu &menu = d->theMenu();
        // Deletes the actions the menu owns, and their connections with them.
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
            // Copied for the lambda, which outlives the items this command was called with.
            const std::string id = *item.id;
            connect(action, &QAction::triggered, this, [this, id, action](bool checked) {
                TrayChoice choice{id, std::nullopt};
                // Only a check entry reports a state, the one after the click; for other entries
                // it stays empty.
                if (action->isCheckable())
                    choice.checked = checked;
                push("chosen", choice);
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
