// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTS_PAGEWAIT_H
#define KAVRI_TESTS_PAGEWAIT_H

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <functional>

namespace KavriTest {

constexpr int PageTimeout = 20000;

// Runs the event loop until done() holds. Not qWaitFor or QTRY_*: they sleep
// between passes, and every step of a page load waits for one.
inline bool waitUntil(const std::function<bool()> &done, int timeout = PageTimeout)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > timeout)
            loop.quit();
    });
    tick.start(10);
    loop.exec();
    return done();
}

// Gives the page time to do what it would, with the event loop running.
inline void settleFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace KavriTest

#endif // KAVRI_TESTS_PAGEWAIT_H
