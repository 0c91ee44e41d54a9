// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_PEERUSER_H
#define KAVRI_PEERUSER_H

#include <QtCore/QtGlobal>

class QLocalSocket;

namespace Kavri {

// Whether the process at the other end of a connected local socket runs
// as this process's user; false when the system cannot tell.
bool peerIsSameUser(QLocalSocket &socket);

} // namespace Kavri

#endif // KAVRI_PEERUSER_H
