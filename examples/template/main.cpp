// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "mainwindow.h"

#include <kavri/signaleventmodule.h>
#include <kavri/testendpoint.h>
#include <kavri/webengineview.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <cstdio>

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
    // Before anything starts the web engine: KAVRI_TEST_ENDPOINT=1 then opens
    // the endpoint that the end-to-end tests in e2e/ drive.
    TestEndpoint::enableFromEnvironment();
    // QtWebEngine needs a shared GL context, set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavri Template"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption selfTest(QStringLiteral("self-test"),
                                      QStringLiteral("Let the page check the bridge, then exit (0: passed)."));
    parser.addOption(selfTest);
    parser.process(app);

    QUrl page(QStringLiteral("qrc:///page/index.html"));
    if (parser.isSet(selfTest))
        page.setQuery(QStringLiteral("self-test"));
    MainWindow window(page);
    if (parser.isSet(selfTest))
        startSelfTest(window.view());
    window.show();
    return app.exec();
}
