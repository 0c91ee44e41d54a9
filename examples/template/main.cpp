// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "appmodule.h"
#include "mainwindow.h"

#include <kavri/application.h>
#include <kavri/selftest.h>

#include <QtCore/QCommandLineOption>

int main(int argc, char **argv)
{
    // The scheme kavri://app/, the GL context, the test endpoint (KAVRI_TEST_ENDPOINT=1,
    // for the tests in e2e/), --dev-url and the page's types at build time: all in here.
    Kavri::Application app(argc, argv, QStringLiteral("Kavri Template"));
    const QCommandLineOption selfTest(QStringLiteral("self-test"),
                                      QStringLiteral("Let the page check the bridge, then exit (0: passed)."));
    app.addOption(selfTest);
    // Every view gets its own "app" module; the build writes the page's types from it.
    app.addModule([] { return new AppModule; });
    return app.run([&] {
        QUrl page = app.pageUrl(QStringLiteral("/index.html"));
        if (app.isSet(selfTest))
            page.setQuery(QStringLiteral("self-test"));
        auto *window = new MainWindow(page);
        app.prepareView(window->view());
        if (app.isSet(selfTest))
            Kavri::SelfTest::start(window->view()); // the page's report, then what the screen shows
        window->show();
    });
}
