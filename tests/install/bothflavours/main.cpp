// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/eventmodule.h>

int main()
{
    EventModule module("both");
    return module.getName() == "both" ? 0 : 1;
}
