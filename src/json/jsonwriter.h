// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_JSONWRITER_H
#define KAVRI_JSONWRITER_H

#include <kavri/json.h>

#include <string>

namespace Kavri {

// The bytes of value.dump(-1, ' ', false, error_handler_t::strict): compact,
// keys sorted, raw UTF-8. Throws json::type_error (316) for invalid UTF-8.
std::string writeJson(const json &value);

// The quick writer alone: appends those bytes to `out` and gives true, or
// gives false, with `out` unspecified, for a value it leaves to the library
// (a string that is not valid UTF-8, a binary value).
bool writeJsonFast(const json &value, std::string &out);

// The quick writer into a buffer kept by the caller: the bytes go to the
// start of `buffer`, whose whole size is room to write in; it grows as
// needed and never shrinks, so a buffer that is used again is not cleared
// or grown once more. Gives the number of bytes, or npos for a value it
// leaves to the library.
std::size_t writeJsonInto(const json &value, std::string &buffer);

// writeJsonInto for the push envelope {"data": *data, "event": eventName,
// "module": moduleName} ("data" only when given, a null included), written
// without building that envelope: the data is not copied.
std::size_t writePushInto(const std::string &eventName, const json *data, const std::string &moduleName,
                          std::string &buffer);

// The library's own dump with those settings.
std::string writeJsonReference(const json &value);

} // namespace Kavri

#endif // KAVRI_JSONWRITER_H
