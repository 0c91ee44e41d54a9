// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_COMMANDS_JSONPOINTER_H
#define KAVRI_COMMANDS_JSONPOINTER_H

#include <string>

namespace Kavri {

// "/" and the member name as a JSON pointer step: "~" as "~0", "/" as "~1".
inline std::string pointerStep(const std::string &name)
{
    std::string step = "/";
    for (const char c : name) {
        if (c == '~')
            step += "~0";
        else if (c == '/')
            step += "~1";
        else
            step += c;
    }
    return step;
}

} // namespace Kavri

#endif // KAVRI_COMMANDS_JSONPOINTER_H
