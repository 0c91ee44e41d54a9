// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "portreservation.h"

#include <winsock2.h>

namespace Kavri::Endpoint {

// Windows lets a socket with address reuse take a port from one that is
// bound, and Chromium's server socket asks for exclusive use instead: a
// held port would keep it out. So the port is only picked here.
std::optional<quint16> reserveLoopbackPort(QByteArray *error)
{
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        *error = "cannot start Winsock";
        return std::nullopt;
    }
    std::optional<quint16> port;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s != INVALID_SOCKET) {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        if (::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::closesocket(s);
    }
    if (!port)
        *error = "cannot pick a port on 127.0.0.1: Winsock error " + QByteArray::number(::WSAGetLastError());
    ::WSACleanup();
    return port;
}

} // namespace Kavri::Endpoint
