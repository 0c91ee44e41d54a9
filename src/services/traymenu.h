// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TRAYMENU_H
#define KAVRI_TRAYMENU_H

#include <kavri/traymodule.h>

#include "services/notificationrules.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Kavri {

// What a page may put into the tray: a menu is built of widgets the host
// keeps, so it is bounded like any text the page sends.
struct TrayBounds
{
    static constexpr std::size_t Items = 64;
    static constexpr std::size_t IdBytes = 64;
    static constexpr std::size_t LabelBytes = 128;
    static constexpr std::size_t TooltipBytes = 256;
};

// The first thing wrong with a menu, or none.
std::optional<ServiceProblem> trayMenuProblem(const std::vector<TrayItem> &items);

// The first thing wrong with what "show" was given, or none.
std::optional<ServiceProblem> trayIconProblem(const std::string &tooltip, const std::string &icon);

} // namespace Kavri

#endif // KAVRI_TRAYMENU_H
