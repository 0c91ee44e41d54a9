// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/shareeventmodule.h>

namespace Kavri {

ShareEventModule::ShareEventModule()
    : EventModule(std::string())
{
}

ShareEventModule::~ShareEventModule() = default;

} // namespace Kavri
