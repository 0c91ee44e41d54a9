// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_SELFTEST_H
#define KAVRI_SELFTEST_H

/*! \file
 * Kavri::SelfTest: an application's check of itself, the page's and the screen's.
 */

#include <kavri/json.h>
#include <kavri/kavri_export.h>

#include <QtCore/QString>

// The view, and the module classes it names.
#include <kavri/webengineview.h>

#include <functional>

class QWidget;

namespace Kavri {

/*!
 * A self-test an application runs on request (the template's --self-test):
 * the page checks what it needs and reports to the module "self-test" with
 * the request "done" and the data {"passed": bool, "detail": string}; then
 * the X server is asked what the view's window shows, as the user sees it
 * (a grab of the widget would draw it again). The application exits 0 when
 * the page passed and the screen shows it, 1 otherwise, after one line on
 * standard error: "self-test passed: <detail>" or "self-test FAILED: <why>".
 *
 * The screen check needs X11 and ImageMagick's `import`; without them it is
 * skipped with one line saying so.
 */
class KAVRI_EXPORT SelfTest
{
public:
    /*!
     * A check of the host's own on the page's report: returns why it fails,
     * or an empty string when it passes.
     */
    using Check = std::function<QString(const json &report)>;

    /*!
     * Adds the module "self-test" to \a view and waits for the page's
     * report, then runs \a check on it (when given) and the screen check.
     * Fails when no report comes within \a timeoutMs.
     */
    static void start(WebEngineView *view, Check check = Check(), int timeoutMs = 60000);

    /*!
     * Why \a window shows nothing of its page on the screen: empty when it
     * shows the page, or when the check cannot be made here (then one line
     * on standard error says so).
     */
    static QString screenProblem(QWidget *window);

    SelfTest() = delete;
};

} // namespace Kavri

#endif // KAVRI_SELFTEST_H
