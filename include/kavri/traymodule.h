// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TRAYMODULE_H
#define KAVRI_TRAYMODULE_H

/*! \file
 * Kavri::TrayModule: a tray icon with a menu the page fills.
 */

#include <kavri/commandmodule.h>

#include <memory>
#include <optional>
#include <string>

namespace Kavri {

/*! What a tray menu entry is. */
enum class TrayItemKind {
    Item,      //!< an entry the user chooses
    Check,     //!< an entry that is on or off
    Separator  //!< a line between entries
};
KAVRI_ENUM(TrayItemKind, {TrayItemKind::Item, "item"}, {TrayItemKind::Check, "check"},
           {TrayItemKind::Separator, "separator"})

/*! An entry of the tray icon's menu. */
struct TrayItem
{
    std::optional<std::string> id;       //!< named in the "chosen" push; needed but for a separator
    std::optional<std::string> label;    //!< shown as it is (no mnemonics); needed but for a separator
    std::optional<TrayItemKind> kind;    //!< an item when left out
    std::optional<bool> checked;         //!< a check entry's state, off when left out
    std::optional<bool> enabled;         //!< true when left out
};
KAVRI_STRUCT(TrayItem, id, label, kind, checked, enabled)

/*! How the tray icon was clicked: the push "activated". */
enum class TrayActivationReason {
    Click,       //!< a click
    DoubleClick, //!< a double click
    MiddleClick, //!< a click of the middle button
    Context      //!< the request for its menu
};
KAVRI_ENUM(TrayActivationReason, {TrayActivationReason::Click, "click"},
           {TrayActivationReason::DoubleClick, "double-click"}, {TrayActivationReason::MiddleClick, "middle-click"},
           {TrayActivationReason::Context, "context"})

/*! The user's choice in the tray menu: the push "chosen". */
struct TrayChoice
{
    std::string id;              //!< the entry's id
    std::optional<bool> checked; //!< a check entry's new state; left out for others
};
KAVRI_STRUCT(TrayChoice, id, checked)

class TrayModulePrivate;

/*!
 * A system tray icon for the page (QSystemTrayIcon).
 *
 * Commands: "available" answers whether the desktop has a tray now;
 * "show" {tooltip?, icon?} shows the icon (an icon-theme name, else the
 * application's window icon); "hide"; "setMenu" {items} replaces its menu.
 * Pushes, declared for the page's types: "activated" (a TrayActivationReason)
 * for a click on the icon, "chosen" (TrayChoice) when the user picks a menu
 * entry.
 *
 * Refusals are CommandErrors: "EUNAVAILABLE" for "show" when the desktop
 * has no tray, "ETOOLARGE" for more than 64 entries or texts beyond their
 * bounds, "EINVAL" for an entry without its id or label, two entries with
 * one id, or an icon that is not an icon name. A refused menu leaves the
 * menu as it was.
 */
class KAVRI_EXPORT TrayModule : public CommandModule
{
    Q_OBJECT
public:
    /*! A module answering requests addressed to \a name; the icon is hidden until "show". */
    explicit TrayModule(std::string name = "tray");
    ~TrayModule() override;

private:
    std::unique_ptr<TrayModulePrivate> d;
};

} // namespace Kavri

#endif // KAVRI_TRAYMODULE_H
