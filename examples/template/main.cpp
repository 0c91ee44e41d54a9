// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "appmodule.h"
#include "mainwindow.h"

#include <kavri/signaleventmodule.h>
#include <kavri/webengineview.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>

// --self-test: the page runs its own check (see page/app.js) and reports to
// the module "self-test"; the process exits 0 when it passed.
static void startSelfTest(WebEngineView *view)
{
    auto *check = new SignalEventModule("self-test");
    QObject::connect(check, &SignalEventModule::onmessage, [](const std::string &event, json &envelope) {
        if (event != "done" || !envelope["data"].is_object())
            return false;
        const bool passed = envelope["data"].value("passed", false);
        QTextStream(stderr) << "self-test " << (passed ? "passed" : "FAILED") << ": "
                            << QString::fromStdString(envelope["data"].value("detail", std::string())) << '\n';
        QCoreApplication::exit(passed ? 0 : 1);
        return true;
    });
    view->addEventModule(check);
    QTimer::singleShot(60 * 1000, qApp, [] {
        QTextStream(stderr) << "self-test FAILED: the page reported nothing within 60 s\n";
        QCoreApplication::exit(1);
    });
}

int main(int argc, char **argv)
{
    // QtWebEngine needs a shared GL context, set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavri Template"));

    // Every build runs the application once with --kavri-write-types=<file>
    // (kavri_generate_types in CMakeLists.txt): the page's types are written
    // from the commands, and the application ends before it shows anything.
    auto appModule = std::make_unique<AppModule>();
    if (const int status = CommandModule::writeTypesIfRequested(QApplication::arguments()); status >= 0)
        return status;

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption selfTest(QStringLiteral("self-test"),
                                      QStringLiteral("Let the page check the bridge, then exit (0: passed)."));
    parser.addOption(selfTest);
    parser.process(app);

    QUrl page(QStringLiteral("qrc:///page/index.html"));
    if (parser.isSet(selfTest))
        page.setQuery(QStringLiteral("self-test"));
    MainWindow window(page, appModule.release());
    if (parser.isSet(selfTest))
        startSelfTest(window.view());
    window.show();
    return app.exec();
}
