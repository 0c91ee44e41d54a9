// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef SHOWCASE_TRACE_H
#define SHOWCASE_TRACE_H

#include <kavri/eventmodule.h>

#include <string>

// One line per message on standard output, so a run shows what crossed the bridge.
void trace(const std::string &from, const std::string &to, const std::string &what, const json &payload);
void trace(const std::string &from, const std::string &to, const std::string &what);

#endif // SHOWCASE_TRACE_H
