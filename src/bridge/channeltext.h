// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_CHANNELTEXT_H
#define KAVRI_CHANNELTEXT_H

#include <kavri/json.h>

#include "bridge/outgoingtext.h"
#include "json/jsonreader.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstddef>

namespace Kavri {

// A text from the page: UTF-8 up to the first U+0000, exactly one JSON value
// (a leading byte order mark is skipped). Throws json::parse_error, or
// NestingTooDeep for values nested deeper than MaxNestingDepth.
json readChannelText(QStringView text);
// readChannelText of the text the swapped form stands for (see channelswap.h).
json readSwappedChannelText(QStringView text);
// readChannelText of a text given as its UTF-8 bytes, as a page's Blob holds it.
json readChannelBytes(const char *begin, std::size_t size);

// writeJson's text (compact, keys sorted, raw UTF-8) as UTF-16. Throws
// json::type_error (316) for invalid UTF-8 in a string.
QString writeChannelText(const json &value);

// writeChannelText's text as it goes out: a large one stays UTF-8.
OutgoingText writeOutgoingText(const json &value);

// writeOutgoingText of the push envelope {"data": *data, "event": eventName,
// "module": moduleName}, "data" only when data is given (a null included),
// without copying the data into an envelope first. Throws as writing that
// envelope would.
OutgoingText writePushText(const std::string &eventName, const json *data, const std::string &moduleName);

} // namespace Kavri

#endif // KAVRI_CHANNELTEXT_H
