// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_JSON_H
#define KAVRI_JSON_H

// Names the JSON value of every envelope, signal and handler without defining
// it: include <nlohmann/json.hpp> (or <kavri/eventmodule.h>) to use values.

#include <nlohmann/json_fwd.hpp>

// Signatures are connected by name ("onMessage(const std::string&, json&)"),
// so the spelling matters.
using json = nlohmann::json;

#endif // KAVRI_JSON_H
