// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "portreservation.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Kavri::Endpoint {

std::optional<quint16> reserveLoopbackPort(QByteArray *error)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = QByteArray("socket: ") + QByteArray(std::strerror(errno));
        return std::nullopt;
    }
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // Address reuse only after the bind: a socket bound with it could be
    // handed a port that another reservation holds.
    const int on = 1;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        *error = QByteArray("cannot reserve a port on 127.0.0.1: ") + QByteArray(std::strerror(errno));
        ::close(fd);
        return std::nullopt;
    }
    // fd stays open on purpose: it is the reservation.
    return ntohs(address.sin_port);
}

} // namespace Kavri::Endpoint
