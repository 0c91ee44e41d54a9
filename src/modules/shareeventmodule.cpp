// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/shareeventmodule.h>

#include "modules/eventmodule_p.h"

#include <algorithm>

namespace Kavri {

ShareEventModule::ShareEventModule()
    : EventModule(std::string())
{
}

ShareEventModule::~ShareEventModule() = default;

void ShareEventModule::detach(EventModule *holder)
{
    auto &holders = d->holders;
    const auto found = std::find(holders.begin(), holders.end(), holder);
    if (found != holders.end())
        holders.erase(found);
    if (holders.empty())
        delete this;
}

} // namespace Kavri
