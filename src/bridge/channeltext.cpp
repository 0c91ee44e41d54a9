// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/channeltext.h"

#include "json/jsonreader.h"
#include "json/jsonwriter.h"

#include <QtCore/QByteArray>

#include <nlohmann/json.hpp>

#include <cstring>

namespace Kavri {

NestingTooDeep::NestingTooDeep()
    : std::runtime_error("nesting deeper than " + std::to_string(MaxNestingDepth) + " levels")
{
}

json readChannelText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const char *begin = utf8.constData();
    return readJson(begin, begin + std::strlen(begin));
}

QString writeChannelText(const json &value)
{
    const std::string text = writeJson(value);
    return QString::fromUtf8(text.data(), int(text.size()));
}

} // namespace Kavri
