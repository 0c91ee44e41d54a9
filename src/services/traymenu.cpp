// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "services/traymenu.h"

#include <set>

namespace Kavri {

// Checks what a page sends for its tray menu and icon against fixed bounds before widgets are made
// of it. Both functions stop at the first problem and return its code and message, or nullopt when
// there is none; the tray module throws a problem as a CommandError. Text is measured in bytes,
// not characters.
std::optional<ServiceProblem> trayMenuProblem(const std::vector<TrayItem> &items)
{
    if (items.size() > TrayBounds::Items)
        return ServiceProblem{"ETOOLARGE", "too many menu entries: at most " + std::to_string(TrayBounds::Items)};
    std::set<std::string> ids;
    for (const TrayItem &item : items) {
        // A separator's id and label are not looked at, though it counts towards the 64 entries.
        // An entry without a kind is an ordinary item.
        if (item.kind.value_or(TrayItemKind::Item) == TrayItemKind::Separator)
            continue;
        // Comes before the size checks, which dereference both optionals, as setMenu does after
        // this has passed.
        if (!item.id || item.id->empty() || !item.label || item.label->empty())
            return ServiceProblem{"EINVAL", "a menu entry needs an id and a label"};
        if (item.id->size() > TrayBounds::IdBytes)
            return ServiceProblem{"ETOOLARGE", "menu entry id too long: at most " + std::to_string(TrayBounds::IdBytes) + " bytes"};
        if (item.label->size() > TrayBounds::LabelBytes)
            return ServiceProblem{"ETOOLARGE",
                                  "menu entry label too long: at most " + std::to_string(TrayBounds::LabelBytes) + " bytes"};
        // insert gives false for an id already in the set. Ids must differ, as the page learns by
        // id which entry was chosen.
        if (!ids.insert(*item.id).second)
            return ServiceProblem{"EINVAL", "two menu entries have the id \"" + *item.id + "\""};
    }
    return std::nullopt;
}

std::optional<ServiceProblem> trayIconProblem(const std::string &tooltip, const std::string &icon)
{
    if (tooltip.size() > TrayBounds::TooltipBytes)
        return ServiceProblem{"ETOOLARGE", "tooltip too long: at most " + std::to_string(TrayBounds::TooltipBytes) + " bytes"};
    if (icon.size() > NotificationBounds::IconBytes)
        return ServiceProblem{"ETOOLARGE", "icon too long: at most " + std::to_string(NotificationBounds::IconBytes) + " bytes"};
    // An empty name passes: it asks for the fallback icon.
    if (!icon.empty() && !isIconName(icon))
        return ServiceProblem{"EINVAL", "icon is not an icon name: letters, digits, '.', '_' and '-' only"};
    return std::nullopt;
}

} // namespace Kavri
