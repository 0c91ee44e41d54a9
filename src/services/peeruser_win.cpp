// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The peer's user from its process token, compared by SID.
#include "services/peeruser.h"

#include <QtNetwork/QLocalSocket>

#include <windows.h>

#include <memory>
#include <vector>

namespace Kavri {

namespace {

struct HandleCloser
{
    void operator()(HANDLE handle) const
    {
        if (handle)
            CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The user of the process's token, in `buffer`; null when it cannot be read.
PSID userOf(HANDLE process, std::vector<char> &buffer)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return nullptr;
    const Handle owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return nullptr;
    buffer.resize(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return nullptr;
    return reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid;
}

} // namespace

bool peerIsSameUser(QLocalSocket &socket)
{
    const auto pipe = reinterpret_cast<HANDLE>(socket.socketDescriptor());
    if (!pipe || pipe == INVALID_HANDLE_VALUE)
        return false;
    // The socket of a server's end names its client, a client's its server.
    ULONG pid = 0;
    if (!GetNamedPipeClientProcessId(pipe, &pid) || pid == GetCurrentProcessId()) {
        if (!GetNamedPipeServerProcessId(pipe, &pid))
            return false;
    }
    const Handle peer(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!peer)
        return false;
    std::vector<char> mine;
    std::vector<char> theirs;
    const PSID own = userOf(GetCurrentProcess(), mine);
    const PSID other = userOf(peer.get(), theirs);
    return own && other && EqualSid(own, other);
}

} // namespace Kavri
