// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// One start of an application with one instance, for tst_singleinstance.
// Usage: instanceprobe <key> [arguments...]
// Prints "first", "handed-off" or "unreachable". A first one shows a
// minimised window and then, for every later start, prints the page's
// "second-start" push and whether its window is still minimised, on one
// line each; it quits on its standard input's end.

#include <kavri/singleinstance.h>

#include "bridge/webeventdispatch.h"

#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2)
        return 2;
    Kavri::SingleInstance instance(arguments.at(1));
    const Kavri::SingleInstance::Role role = instance.start(arguments.mid(2));
    if (role == Kavri::SingleInstance::Role::HandedOff) {
        std::puts("handed-off");
        return 0;
    }
    if (role == Kavri::SingleInstance::Role::Unreachable) {
        std::puts("unreachable");
        return 1;
    }

    QWidget window;
    window.resize(200, 100);
    window.showMinimized();
    instance.setWindow(&window);
    WebEventDispatch dispatch(nullptr);
    dispatch.addEventModule(instance.createModule(), Kavri::Ownership::ViewOwns);
    QObject::connect(&dispatch, &WebEventDispatch::signalToWeb, &app, [&window](const QString &push) {
        // The raise is the window manager's to carry out: give it a moment.
        QTimer::singleShot(500, &window, [push, &window] {
            std::printf("%s %s\n", qPrintable(push), window.isMinimized() ? "minimized" : "raised");
            std::fflush(stdout);
        });
    });
    std::puts("first");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
        char byte;
        if (read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    return app.exec();
}
