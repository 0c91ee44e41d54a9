// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_JSON_H
#define KAVRI_JSON_H

/*!
 * \file
 * Names the JSON value of every envelope, signal and handler without defining
 * it: include <nlohmann/json.hpp> (or <kavri/eventmodule.h>) to use values.
 */

#include <nlohmann/json_fwd.hpp>

/*!
 * The JSON value of envelopes, data and signals: nlohmann::json.
 *
 * Signatures are connected by name ("onMessage(const std::string&, json&)"),
 * so spell them with json, not nlohmann::json.
 */
using json = nlohmann::json;

namespace Kavri {
/*!
 * The same type as the global json, for code that names Kavri's types with
 * their namespace or writes `using namespace Kavri;`.
 */
using json = nlohmann::json;
} // namespace Kavri

#endif // KAVRI_JSON_H
