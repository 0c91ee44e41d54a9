// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTS_PAGESCRIPT_H
#define KAVRI_TESTS_PAGESCRIPT_H

#include <QtCore/QDeadlineTimer>
#include <QtCore/QVariant>
#include <QtTest/QtTest>
#include <QWebEnginePage>

#include <memory>

namespace KavriTest {

// Runs a script in the page and waits for its value; an invalid QVariant
// stands for "no answer in time". The answer lives on the heap because it may
// still arrive after this call has given up.
inline QVariant runScript(QWebEnginePage *page, const QString &script, int timeout)
{
    struct Answer
    {
        QVariant value;
        bool done = false;
    };
    const auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
    });
    // Not qWaitFor: it sleeps between passes, which starves a page that keeps
    // the channel busy.
    const QDeadlineTimer deadline(timeout);
    while (!answer->done && !deadline.hasExpired())
        QTest::qWait(5);
    if (!answer->done)
        qWarning("no answer from the page to %s", qPrintable(script));
    return answer->value;
}

} // namespace KavriTest

#endif // KAVRI_TESTS_PAGESCRIPT_H
