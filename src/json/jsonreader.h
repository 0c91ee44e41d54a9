// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_JSONREADER_H
#define KAVRI_JSONREADER_H

#include <kavri/json.h>

#include <stdexcept>

namespace Kavri {

// Deeper texts are refused before any handler sees them: copying or writing
// a value recurses once per level, and a page controls the depth.
constexpr int MaxNestingDepth = 512;

class NestingTooDeep : public std::runtime_error
{
public:
    NestingTooDeep();
};

// Reads the bytes [begin, end) as exactly one JSON value the way json::parse
// does (strict, no comments, leading byte order mark skipped, later duplicate
// keys win), with the depth guard of MaxNestingDepth. Throws json::parse_error
// or NestingTooDeep.
json readJson(const char *begin, const char *end);

// The quick reader alone. Gives true with the value the library's parser
// would build; false for any text that it does not read with certainty
// (every malformed or too deeply nested text among them), leaving `result`
// unspecified.
bool readJsonFast(const char *begin, const char *end, json &result);

// The library's own parser behind the depth guard; what readJson falls back
// to, so that every error is the library's own.
json readJsonReference(const char *begin, const char *end);

} // namespace Kavri

#endif // KAVRI_JSONREADER_H
