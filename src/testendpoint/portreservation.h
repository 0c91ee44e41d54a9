// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_PORTRESERVATION_H
#define KAVRI_PORTRESERVATION_H

#include <QtCore/QByteArray>

#include <optional>

namespace Kavri::Endpoint {

// A free TCP port on 127.0.0.1 for the DevTools server, which cannot be
// given port 0. On Linux the port stays bound, without listening, for the
// life of the process, so that no other program (another application
// starting its own endpoint, say) is handed it before Chromium listens
// there; Chromium's server socket, which allows address reuse, can still
// take it. Elsewhere the port is only free when picked. On failure, the
// reason is in error.
std::optional<quint16> reserveLoopbackPort(QByteArray *error);

} // namespace Kavri::Endpoint

#endif // KAVRI_PORTRESERVATION_H
