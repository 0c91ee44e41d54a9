// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Kavri showcase: a frameless window whose page, bundled as a resource,
// talks to the host's modules through kavri.js.
//
//   kavri-showcase                 open the showcase
//   kavri-showcase --tour          let the page exercise every feature and exit
//                                  0 only when every step answered as expected

#include "modules.h"
#include "showcase.h"

#include <kavri/notificationmodule.h>
#include <kavri/singleinstance.h>
#include <kavri/traymodule.h>

#include <QtCore/QCommandLineParser>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <memory>

int main(int argc, char **argv)
{
    // QtWebEngine needs a shared GL context, set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Always on from Qt 6.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavri Showcase"));

    // kavri_generate_types runs the showcase once after each build to declare
    // its command modules for TypeScript; every window makes its own of them.
    Kavri::SingleInstance instance(QStringLiteral("kavri-showcase"));
    {
        const WordsModule words;
        const Kavri::NotificationModule notification;
        const Kavri::TrayModule tray;
        const std::unique_ptr<CommandModule> start(instance.createModule());
        if (const int status = CommandModule::writeTypesIfRequested(QApplication::arguments()); status >= 0)
            return status;
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kavri showcase application"));
    parser.addHelpOption();
    const QCommandLineOption tour(QStringLiteral("tour"),
        QStringLiteral("Run the page's guided tour, print what crosses the bridge and exit."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("With --tour, save the finished window to <file>."), QStringLiteral("file"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
        QStringLiteral("With --tour, give up after <seconds> (default 120)."), QStringLiteral("seconds"),
        QStringLiteral("120"));
    parser.addOptions({tour, screenshot, timeout});
    parser.process(app);

    Showcase::Options options;
    options.tour = parser.isSet(tour);
    options.screenshot = parser.value(screenshot);
    options.timeoutMs = std::max(1, parser.value(timeout).toInt()) * 1000;

    // A second start opens nothing: the first window's page hears of it. The
    // tour runs apart from any showcase the user has open.
    if (!options.tour && instance.start() != Kavri::SingleInstance::Role::First)
        return 0;
    options.instance = &instance;

    Showcase showcase(options);
    QObject::connect(&showcase, &Showcase::finished, &app, [](int code) { QCoreApplication::exit(code); });
    showcase.openWindow();
    return app.exec();
}
