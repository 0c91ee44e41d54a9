// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FAILURETEXT_H
#define KAVRI_FAILURETEXT_H

#include <kavri/json.h>

#include <exception>
#include <string>

namespace Kavri {

/*
 * Kavri's words for a failure the page is told of: the JSON library's own
 * texts (its exception names and numbers) never reach the page, so each of
 * its errors gets a sentence of Kavri's; any other exception is told by its
 * what(), which the host wrote.
 */
std::string describeFailure(const std::exception_ptr &failure);

// The stable codes beside the texts of Kavri's own error replies.
namespace ErrorCode {
constexpr const char *OriginNotAllowed = "origin-not-allowed";
constexpr const char *BadRequest = "bad-request";
constexpr const char *NoModuleName = "no-module-name";
constexpr const char *UnknownModule = "unknown-module";
constexpr const char *UnhandledEvent = "unhandled-event";
constexpr const char *ModuleFailed = "module-failed";
constexpr const char *BadReply = "bad-reply";
constexpr const char *BadData = "bad-data";
constexpr const char *BadUpload = "bad-upload";
constexpr const char *BadCancel = "bad-cancel";
constexpr const char *BadMenuPosition = "bad-menu-position";
constexpr const char *RequestAbandoned = "request-abandoned";
} // namespace ErrorCode

} // namespace Kavri

#endif // KAVRI_FAILURETEXT_H
