// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/signaleventmodule.h>

int main()
{
    SignalEventModule module("host");
    return module.getName() == "host" ? 0 : 1;
}
