// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/testendpoint.h>

#include "endpointrules.h"
#include "portreservation.h"
#include "stdinwatch.h"
#if defined(KAVRI_TEST_INPUT)
#include "testinput.h"
#endif

#include <QtCore/QCoreApplication>

#include <cstdio>

namespace {

std::optional<QByteArray> variable(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

// Unbuffered and whole, so that a runner waiting for the line sees it at once.
void printLine(const QByteArray &line)
{
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

bool enable()
{
    using namespace Kavri::Endpoint;
    const Plan plan = Kavri::Endpoint::plan({variable("KAVRI_TEST_ENDPOINT"), variable("KAVRI_EXIT_ON_STDIN_CLOSE"),
                                           variable("QTWEBENGINE_REMOTE_DEBUGGING"),
                                           variable("QTWEBENGINE_CHROMIUM_FLAGS")});
    for (const QByteArray &note : plan.notes)
        printLine(note);
    if (plan.unsetRemoteDebugging)
        qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    if (plan.chromiumFlags)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", *plan.chromiumFlags);
    if (!plan.open)
        return false;

    QByteArray error;
    const std::optional<quint16> port = reserveLoopbackPort(&error);
    if (!port) {
        printLine("kavri: no test endpoint: " + error);
        return false;
    }
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", remoteDebuggingValue(*port));
#if defined(KAVRI_TEST_INPUT)
    // Before the endpoint's line: a runner that waits for that has both.
    printLine(prepareTestInput());
#endif
    printLine(endpointLine(*port));
    // Runs when the application is constructed, or now if it already is.
    if (plan.watchStdin)
        qAddPreRoutine(quitWhenStandardInputCloses);
    return true;
}

} // namespace

bool TestEndpoint::enableFromEnvironment()
{
    // Once: a second reading would take the endpoint set by the first for an inherited one.
    static const bool enabled = enable();
    return enabled;
}
