// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "stdinwatch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <windows.h>

#include <thread>

namespace Kavri::Endpoint {

// Windows cannot wait on a pipe's readiness in the event loop, so a thread
// blocks on the read. It is left to run: the process ends it when it exits.
void quitWhenStandardInputCloses()
{
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    std::thread([input] {
        char buffer[4096];
        DWORD got = 0;
        while (input && input != INVALID_HANDLE_VALUE && ::ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        }
        if (QCoreApplication *application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, "quit", Qt::QueuedConnection);
    }).detach();
}

} // namespace Kavri::Endpoint
