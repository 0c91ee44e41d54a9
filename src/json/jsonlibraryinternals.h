// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_JSONLIBRARYINTERNALS_H
#define KAVRI_JSONLIBRARYINTERNALS_H

#include <kavri/json.h>

#include <nlohmann/json.hpp>

// The reader and writer give exactly the JSON library's values and bytes
// because they use three of its internals, which may change in any release:
// its DOM builder (behind the reader's depth guard), its SAX entry point with
// the input format, and its shortest round-trip double formatting. They are
// reached only through this header, and only with the version that the
// differential fuzzer (fuzz_json_diff) has compared them against, which the
// build names once (KAVRI_NLOHMANN_JSON_VERSION in CMakeLists.txt) and
// requires of find_package. For another version: run that fuzzer against
// it, then change it there.
static_assert(NLOHMANN_JSON_VERSION_MAJOR == KAVRI_NLOHMANN_JSON_MAJOR
                  && NLOHMANN_JSON_VERSION_MINOR == KAVRI_NLOHMANN_JSON_MINOR
                  && NLOHMANN_JSON_VERSION_PATCH == KAVRI_NLOHMANN_JSON_PATCH,
              "the nlohmann JSON headers are not the release the build requires (KAVRI_NLOHMANN_JSON_VERSION)");

namespace Kavri {
namespace JsonLibrary {

// The builder json::parse uses: later duplicate keys win, discarded values
// are never produced without a callback.
using DomBuilder = nlohmann::detail::json_sax_dom_parser<json>;

// json::parse's own parser over [begin, end), strict and without comments,
// reporting to `sax`; throws json::parse_error like json::parse.
template<class Sax>
bool saxParse(const char *begin, const char *end, Sax *sax)
{
    return json::sax_parse(begin, end, sax, nlohmann::detail::input_format_t::json, true, false);
}

// The digits dump writes for a finite double; returns the end of the text.
inline char *writeDouble(char *first, char *last, double value)
{
    return nlohmann::detail::to_chars(first, last, value);
}

} // namespace JsonLibrary
} // namespace Kavri

#endif // KAVRI_JSONLIBRARYINTERNALS_H
