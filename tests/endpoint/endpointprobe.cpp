// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// An application as tst_testendpoint starts it: it makes the endpoint call
// unless given --no-call, shows one page, and prints "probe: loaded" on
// standard output once the page has loaded.
#include <kavri/testendpoint.h>
#include <kavri/webengineview.h>

#include "webengineenv.h"

#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

#include <cstring>

int main(int argc, char **argv)
{
    bool call = true;
    for (int i = 1; i < argc; ++i)
        call = call && std::strcmp(argv[i], "--no-call") != 0;
    if (call)
        TestEndpoint::enableFromEnvironment();
    KavriTest::prepareWebEngine();
    QApplication app(argc, argv);

    WebEngineView view(QUrl(QStringLiteral("qrc:///endpoint/probe.html")));
    QObject::connect(&view, &QWebEngineView::loadFinished, [](bool ok) {
        QTextStream(stdout) << "probe: " << (ok ? "loaded" : "failed") << Qt::endl;
    });
    view.resize(400, 300);
    view.show();
    return app.exec();
}
