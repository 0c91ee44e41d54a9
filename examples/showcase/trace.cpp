// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "trace.h"

#include <QtCore/QTime>

#include <cstdio>

namespace {

void write(const std::string &line)
{
    const QByteArray time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
    std::printf("%s  %s\n", time.constData(), line.c_str());
    std::fflush(stdout);
}

// The limit is in bytes. text[cut] is the first byte dropped; if it continues a character, the cut
// moves back to that character's start. A two-byte character at bytes 159 and 160 is dropped
// whole, leaving 159 bytes before the ellipsis.
std::string shorten(std::string text)
{
    constexpr std::size_t limit = 160;
    if (text.size() > limit) {
        std::size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut; // not inside a UTF-8 sequence
        text = text.substr(0, cut) + "…";
    }
    return text;
}

} // namespace

void trace(const std::string &from, const std::string &to, const std::string &what, const json &payload)
{
    // Indent -1 keeps the JSON on one line, and replace substitutes invalid UTF-8 where dump would
    // otherwise throw.
    write(from + " → " + to + "  " + what + " " + shorten(payload.dump(-1, ' ', false, json::error_handler_t::replace)));
}

void trace(const std::string &from, const std::string &to, const std::string &what)
{
    write(from + " → " + to + "  " + what);
}
