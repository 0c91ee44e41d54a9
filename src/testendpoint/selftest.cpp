// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/selftest.h>

#include <kavri/signaleventmodule.h>
#include <kavri/webengineview.h>

#include "testendpoint/screencheck.h"

#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstdio>

namespace Kavri {

namespace {

void finish(bool passed, const QString &detail)
{
    QTextStream(stderr) << "self-test " << (passed ? "passed" : "FAILED") << ": " << detail << '\n';
    QCoreApplication::exit(passed ? 0 : 1);
}

// A busy machine may take a while to put the page on the screen, and on a
// display shared with other programs their windows may cover this one: look
// again every half second, for ten seconds, on top of the others.
void watchScreen(QPointer<WebEngineView> view, const QString &pageDetail, int looksLeft)
{
    if (!view) {
        finish(false, QStringLiteral("the view was closed before the screen was checked"));
        return;
    }
    const QString problem = SelfTest::screenProblem(view->window());
    if (problem.isEmpty()) {
        finish(true, pageDetail);
    } else if (looksLeft <= 1) {
        finish(false, problem);
    } else {
        view->window()->raise();
        QTimer::singleShot(500, view, [=] { watchScreen(view, pageDetail, looksLeft - 1); });
    }
}

} // namespace

QString SelfTest::screenProblem(QWidget *window)
{
    // On Wayland a client can neither capture its window nor learn where it
    // is: grim takes the compositor's whole output, which the window fills on
    // a compositor of its own.
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const QString tool = wayland ? QStringLiteral("grim") : QStringLiteral("import");
    if ((!wayland && QGuiApplication::platformName() != QLatin1String("xcb"))
        || QStandardPaths::findExecutable(tool).isEmpty()) {
        QTextStream(stderr) << "self-test: screen check skipped: needs X11 and ImageMagick's import, or Wayland and grim\n";
        return QString();
    }
    QProcess capture;
    if (wayland)
        capture.start(tool, {QStringLiteral("-")});
    else
        capture.start(tool, {QStringLiteral("-window"), QString::number(window->winId()), QStringLiteral("png:-")});
    const QImage image = capture.waitForFinished(20000) && capture.exitCode() == 0
        ? QImage::fromData(capture.readAllStandardOutput(), "PNG")
        : QImage();
    return screenImageProblem(image);
}

void SelfTest::start(WebEngineView *view, Check check, int timeoutMs)
{
    auto *module = new SignalEventModule("self-test");
    QPointer<WebEngineView> guarded(view);
    QObject::connect(module, &SignalEventModule::onmessage, [guarded, check](const std::string &event, json &envelope) {
        if (event != "done" || !envelope["data"].is_object())
            return false;
        const json report = envelope["data"];
        bool passed = report.value("passed", false);
        QString detail = QString::fromStdString(report.value("detail", std::string()));
        if (passed && check) {
            const QString why = check(report);
            if (!why.isEmpty()) {
                passed = false;
                detail = why;
            }
        }
        // After the answer: the screen check runs a program, which no slot
        // the page called should wait for.
        QTimer::singleShot(0, qApp, [=] {
            if (passed)
                watchScreen(guarded, detail, 20);
            else
                finish(false, detail);
        });
        return true;
    });
    view->addEventModule(module);
    QTimer::singleShot(timeoutMs, qApp, [timeoutMs] {
        finish(false, QStringLiteral("the page reported nothing within %1 s").arg(timeoutMs / 1000));
    });
}

} // namespace Kavri
