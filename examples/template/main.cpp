// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "appmodule.h"
#include "mainwindow.h"

#include <kavri/appscheme.h>
#include <kavri/devserver.h>
#include <kavri/signaleventmodule.h>
#include <kavri/testendpoint.h>
#include <kavri/webengineview.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>

// What the X server shows of the window, as the user sees it (a grab of the
// widget would draw it again): the page draws dozens of colours, a window
// that shows nothing of it one or two. Empty when it cannot tell.
// On Wayland a client can neither capture its window nor learn where it is:
// grim takes the compositor's whole output, which the window fills on a
// compositor of its own.
static QString checkScreen(QWidget *window)
{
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
    if (image.isNull())
        return QStringLiteral("the window could not be captured from the screen");
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    if (colours.size() < 16)
        return QStringLiteral("the screen shows nothing of the page (%1 colours in the window)").arg(colours.size());
    return QString();
}

static void finishSelfTest(bool passed, const QString &detail)
{
    QTextStream(stderr) << "self-test " << (passed ? "passed" : "FAILED") << ": " << detail << '\n';
    QCoreApplication::exit(passed ? 0 : 1);
}

// A busy machine may take a while to put the page on the screen, and on a
// display shared with other programs their windows may cover this one: look
// again every half second, for ten seconds, on top of the others.
static void watchScreen(WebEngineView *view, const QString &pageDetail, int looksLeft)
{
    const QString screen = checkScreen(view->window());
    if (screen.isEmpty()) {
        finishSelfTest(true, pageDetail);
    } else if (looksLeft <= 1) {
        finishSelfTest(false, screen);
    } else {
        view->window()->raise();
        QTimer::singleShot(500, view, [=] { watchScreen(view, pageDetail, looksLeft - 1); });
    }
}

// --self-test: the page runs its own check (see page/app.js) and reports to
// the module "self-test"; the process exits 0 when it passed and the screen
// shows the page.
static void startSelfTest(WebEngineView *view)
{
    auto *check = new SignalEventModule("self-test");
    QObject::connect(check, &SignalEventModule::onmessage, [view](const std::string &event, json &envelope) {
        if (event != "done" || !envelope["data"].is_object())
            return false;
        const bool passed = envelope["data"].value("passed", false);
        const QString detail = QString::fromStdString(envelope["data"].value("detail", std::string()));
        // After the answer: the check runs programs, which no slot the page called should wait for.
        QTimer::singleShot(0, view, [=] {
            if (passed)
                watchScreen(view, detail, 20);
            else
                finishSelfTest(false, detail);
        });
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
    MainWindow window(page, appModule.release());
    devServer.attach(window.view());
    if (parser.isSet(selfTest))
        startSelfTest(window.view());
    window.show();
    return app.exec();
}
