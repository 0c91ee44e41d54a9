// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_INSTANCEMESSAGE_H
#define KAVRI_INSTANCEMESSAGE_H

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstddef>
#include <optional>

namespace Kavri {

// What a second start hands to the first.
struct HandOff
{
    QStringList arguments;
    QString directory;
};

// On the local socket: four bytes of length, big-endian, then that many
// bytes of JSON, {"arguments":[...],"directory":"..."}.
QByteArray encodeHandOff(const HandOff &handOff);

// Reads one message as its bytes come in. Anything beyond MaxBytes, or not
// the JSON above, is Bad: the first instance drops the peer, having held no
// more than MaxBytes of it.
class HandOffReader
{
public:
    static constexpr std::size_t MaxBytes = 64 * 1024;
    enum class State { NeedMore, Complete, Bad };

    State feed(const QByteArray &bytes);
    State state() const { return current; }
    // Set once the state is Complete.
    const HandOff &message() const { return decoded; }

private:
    QByteArray buffer;
    HandOff decoded;
    State current = State::NeedMore;
};

} // namespace Kavri

#endif // KAVRI_INSTANCEMESSAGE_H
