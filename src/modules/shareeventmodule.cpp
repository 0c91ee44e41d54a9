// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/shareeventmodule.h>

#include "modules/eventmodule_p.h"

namespace Kavri {

ShareEventModule::ShareEventModule()
    : EventModule(std::string())
{
}

ShareEventModule::~ShareEventModule() = default;

void ShareEventModule::detach()
{
    if (--d->holders < 1)
        delete this;
}

} // namespace Kavri
