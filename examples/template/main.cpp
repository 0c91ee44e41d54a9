// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "mainwindow.h"

#include <kavri/appscheme.h>
#include <kavri/devserver.h>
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
    // Before the application exists: the page's scheme, kavri://app/, the
    // test endpoint (KAVRI_TEST_ENDPOINT=1 opens the one that the end-to-end
    // tests in e2e/ drive) and the shared GL context that QtWebEngine needs.
    Kavri::AppScheme::registerScheme();
    TestEndpoint::enableFromEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavri Template"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption selfTest(QStringLiteral("self-test"),
                                      QStringLiteral("Let the page check the bridge, then exit (0: passed)."));
    parser.addOption(selfTest);
    // Read by Kavri::DevServer; named here for --help.
    parser.addOption(QCommandLineOption(QStringLiteral("dev-url"),
                                        QStringLiteral("Show the page from a dev server (such as http://localhost:5173/) "
                                                       "instead of the built-in one, with DevTools; also KAVRI_DEV_URL."),
                                        QStringLiteral("url")));
    parser.process(app);

    const Kavri::DevServer devServer = Kavri::DevServer::fromArguments(app.arguments());
    if (!devServer.problem().isEmpty())
        QTextStream(stderr) << "dev server not used: " << devServer.problem() << '\n';
    QUrl page = devServer.pageUrl(Kavri::AppScheme::url(QStringLiteral("/index.html")));
    if (parser.isSet(selfTest))
        page.setQuery(QStringLiteral("self-test"));
    MainWindow window(page);
    devServer.attach(window.view());
    if (parser.isSet(selfTest))
        startSelfTest(window.view());
    window.show();
    return app.exec();
}
