// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/shareeventmodule.h>

// Keeps the count of listings that addShareEventModule raises; the last detach deletes the share,
// which must be heap-allocated.
ShareEventModule::ShareEventModule()
    : EventModule(std::string())
    , refCount(0)
{
}

ShareEventModule::~ShareEventModule() = default;

void ShareEventModule::detach()
{
    if (--refCount < 1)
        delete this;
}
