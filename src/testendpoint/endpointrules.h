// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_ENDPOINTRULES_H
#define KAVRI_ENDPOINTRULES_H

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayList>

#include <optional>

namespace Kavri::Endpoint {

// What the process inherited; an unset variable is std::nullopt.
struct Environment
{
    std::optional<QByteArray> testEndpoint;       // KAVRI_TEST_ENDPOINT
    std::optional<QByteArray> exitOnStdinClose;   // KAVRI_EXIT_ON_STDIN_CLOSE
    std::optional<QByteArray> remoteDebugging;    // QTWEBENGINE_REMOTE_DEBUGGING
    std::optional<QByteArray> chromiumFlags;      // QTWEBENGINE_CHROMIUM_FLAGS
};

// What enabling does with that environment.
struct Plan
{
    bool open = false;                  // reserve a port and open the endpoint there
    bool watchStdin = false;            // quit when standard input closes
    bool unsetRemoteDebugging = false;  // before setting it to the endpoint, if open
    std::optional<QByteArray> chromiumFlags;  // the flags to set instead, when they change
    QByteArrayList notes;               // lines for standard error, before the endpoint's
};

Plan plan(const Environment &environment);

// flags without the switches that open a DevTools endpoint (--remote-debugging-*),
// split and joined as QtWebEngine splits them: at spaces.
QByteArray withoutRemoteDebugging(const QByteArray &flags);

// QTWEBENGINE_REMOTE_DEBUGGING for the endpoint on loopback at port.
QByteArray remoteDebuggingValue(quint16 port);

// The line that names the endpoint, without its newline.
QByteArray endpointLine(quint16 port);

} // namespace Kavri::Endpoint

#endif // KAVRI_ENDPOINTRULES_H
