// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTENDPOINT_H
#define KAVRI_TESTENDPOINT_H

/*! \file
 * TestEndpoint: the opt-in DevTools endpoint that end-to-end tests drive.
 */

#include <kavri/kavri_export.h>

namespace Kavri {

/*!
 * The switch that lets a test runner such as Playwright drive the
 * application's pages over the DevTools protocol.
 *
 * An application that wants to be testable calls enableFromEnvironment()
 * first thing in main(), before the QApplication exists. The endpoint then
 * opens only when the environment also asks for it:
 *
 * | Variable                      | Effect                                      |
 * |-------------------------------|---------------------------------------------|
 * | KAVRI_TEST_ENDPOINT=1         | opens the endpoint on 127.0.0.1, on a free port, and prints `kavri: test endpoint http://127.0.0.1:PORT` on standard error |
 * | KAVRI_EXIT_ON_STDIN_CLOSE=1   | with the endpoint open: the application quits when its standard input closes, as when the test runner that started it ends |
 *
 * The endpoint has no authentication: whoever reaches it controls every page
 * and so every module. It is meant for tests only and listens on loopback
 * only. Once the application made the call, the endpoint opens in no other
 * way: QTWEBENGINE_REMOTE_DEBUGGING and the --remote-debugging-* switches in
 * QTWEBENGINE_CHROMIUM_FLAGS are removed from the environment, with a line
 * on standard error saying so. Without the call Kavri leaves the environment
 * and QtWebEngine alone.
 *
 * Built with Qt 5, whose web engine never answers DevTools' key events, the
 * endpoint comes with a test input: a local socket that only this user can
 * reach, named on standard error (`kavri: test input PATH`) before the
 * endpoint, through which kavri/playwright hands the pages their keys.
 */
class KAVRI_EXPORT TestEndpoint
{
public:
    /*!
     * Reads the variables above and prepares QtWebEngine accordingly; call
     * it before the QApplication exists, since QtWebEngine reads its
     * environment when it starts. Returns true when the endpoint will open.
     * Calling it again changes nothing and returns the first call's result.
     */
    static bool enableFromEnvironment();

    TestEndpoint() = delete;
};

} // namespace Kavri

/*! The global name of Kavri::TestEndpoint. */
using TestEndpoint = Kavri::TestEndpoint;

#endif // KAVRI_TESTENDPOINT_H
