// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "endpointrules.h"

#include <algorithm>

namespace Kavri::Endpoint {

namespace {

// Chromium reads a switch after "--" or "-"; any of its remote-debugging
// switches (port, address, pipe, ...) could open an endpoint of its own.
bool opensEndpoint(const QByteArray &token)
{
    QByteArray name = token;
    if (name.startsWith("--"))
        name.remove(0, 2);
    else if (name.startsWith('-'))
        name.remove(0, 1);
    else
        return false;
    return name.startsWith("remote-debugging-");
}

} // namespace

QByteArray withoutRemoteDebugging(const QByteArray &flags)
{
    QByteArrayList kept;
    for (const QByteArray &token : flags.split(' ')) {
        if (!token.isEmpty() && !opensEndpoint(token))
            kept.append(token);
    }
    return kept.join(' ');
}

Plan plan(const Environment &environment)
{
    Plan result;
    const QByteArray requested = environment.testEndpoint.value_or(QByteArray());
    result.open = requested == "1";
    if (!result.open && !requested.isEmpty() && requested != "0")
        result.notes.append("kavri: KAVRI_TEST_ENDPOINT=" + requested + " is neither 1 nor 0; no test endpoint");
    result.watchStdin = result.open && environment.exitOnStdinClose.value_or(QByteArray()) == "1";

    // Empty is unset to QtWebEngine too.
    if (environment.remoteDebugging && !environment.remoteDebugging->isEmpty()) {
        result.unsetRemoteDebugging = true;
        result.notes.append("kavri: QTWEBENGINE_REMOTE_DEBUGGING removed; this application opens DevTools only with KAVRI_TEST_ENDPOINT=1");
    }
    if (environment.chromiumFlags) {
        const QByteArrayList tokens = environment.chromiumFlags->split(' ');
        if (std::any_of(tokens.cbegin(), tokens.cend(), opensEndpoint)) {
            // Only then rewritten, so that other flags stay as they came.
            result.chromiumFlags = withoutRemoteDebugging(*environment.chromiumFlags);
            result.notes.append("kavri: --remote-debugging-* removed from QTWEBENGINE_CHROMIUM_FLAGS; this application opens DevTools only with KAVRI_TEST_ENDPOINT=1");
        }
    }
    return result;
}

QByteArray remoteDebuggingValue(quint16 port)
{
    return "127.0.0.1:" + QByteArray::number(port);
}

QByteArray endpointLine(quint16 port)
{
    return "kavri: test endpoint http://127.0.0.1:" + QByteArray::number(port);
}

} // namespace Kavri::Endpoint
