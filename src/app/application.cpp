// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/application.h>

#include <kavri/appscheme.h>
#include <kavri/commandmodule.h>
#include <kavri/devserver.h>
#include <kavri/eventmodule.h>
#include <kavri/testendpoint.h>
#include <kavri/webengineview.h>

#include "app/pageurl.h"
#include "app/startupproblems.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>

#include <vector>

namespace Kavri {

namespace {
// Set by the constructor and cleared by the destructor only if it still points at that object. If
// A is built and then B, instance() gives B, and destroying A leaves it so.
Application *current = nullptr;
}

// ownApplication is filled only when the constructor had to create the QApplication, while
// application is a borrowed pointer to whichever one is in use. The modules vector holds factories
// rather than modules, because each view takes ownership of its own instances.
class Application::Private
{
public:
    std::unique_ptr<QApplication> ownApplication;
    QApplication *application = nullptr;
    QCommandLineParser parser;
    std::vector<std::function<EventModule *()>> modules;
    std::vector<std::function<void(WebEngineView *)>> setups;
    DevServer devServer;
    bool existed = false;
};

Application::Application(int &argc, char **argv, const QString &name)
    : d(new Private)
{
    current = this;
    d->existed = QCoreApplication::instance() != nullptr;
    if (!d->existed) {
        // Each of these is read once, when QtWebEngine starts with the
        // application object: later they change nothing.
        AppScheme::registerScheme();
        TestEndpoint::enableFromEnvironment();
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        // QApplication keeps referring to argc and argv, so both must outlive this object.
        d->ownApplication = std::make_unique<QApplication>(argc, argv);
    }
    // Null when the object that already existed is a plain QCoreApplication; run() then gives up
    // with status 1 and the destructor leaves the widgets alone.
    d->application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!name.isEmpty())
        QCoreApplication::setApplicationName(name);

    d->parser.addHelpOption();
    // Read by DevServer; named here for --help.
    d->parser.addOption(QCommandLineOption(QStringLiteral("dev-url"),
                                           QStringLiteral("Show the page from a dev server (such as "
                                                          "http://localhost:5173/) instead of the built-in one, with "
                                                          "DevTools; also KAVRI_DEV_URL."),
                                           QStringLiteral("url")));
    // Given by the build (kavri_generate_types), not by people.
    for (const QString &types : {QStringLiteral("kavri-write-types"), QStringLiteral("kavri-write-module-types")}) {
        // Declared only so that process() in run() accepts these options instead of ending the
        // program over an unknown one; run() hands the raw arguments to CommandModule.
        QCommandLineOption option(types, QString(), QStringLiteral("file"));
#if QT_VERSION >= QT_VERSION_CHECK(5, 15, 0)
        option.setFlags(QCommandLineOption::HiddenFromHelp);
#endif
        d->parser.addOption(option);
    }
}

Application::~Application()
{
    // Windows first: their views and pages need the application (and the
    // web engine it holds) while they go.
    if (d->application) {
        // Guarded: deleting one window may delete others (a view takes its DevTools along).
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            // A top-level widget with a parent, such as a dialog, goes with that parent.
            if (!window->parent())
                windows << window;
        }
        // Every parentless window still alive is deleted here, so one on the stack must be
        // destroyed before the Application.
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
    }
    d->ownApplication.reset();
    if (current == this)
        current = nullptr;
}

Application *Application::instance()
{
    return current;
}

QApplication *Application::qApplication() const
{
    return d->application;
}

void Application::addOption(const QCommandLineOption &option)
{
    d->parser.addOption(option);
}

// Meaningful only once run() has parsed the command line, so from its start callback onwards.
bool Application::isSet(const QCommandLineOption &option) const
{
    return d->parser.isSet(option);
}

QString Application::value(const QCommandLineOption &option) const
{
    return d->parser.value(option);
}

// The factory is called once for each prepared view and once more in every run(), which deletes
// that result itself. It must therefore return a new module each time, or null to add none to a
// view.
void Application::addModule(std::function<EventModule *()> make)
{
    if (make)
        d->modules.push_back(std::move(make));
}

void Application::addViewSetup(std::function<void(WebEngineView *)> setup)
{
    if (setup)
        d->setups.push_back(std::move(setup));
}

const DevServer &Application::devServer() const
{
    return d->devServer;
}

QUrl Application::pageUrl(const QString &path) const
{
    return pageUrlFor(d->devServer.url(), AppScheme::url(path));
}

WebEngineView *Application::createView(const QString &path, QWidget *parent)
{
    auto *view = new WebEngineView(pageUrl(path), parent);
    // Without a parent nothing else would delete the view, so closing it does; a caller must not
    // use the pointer after that.
    if (!parent)
        view->setAttribute(Qt::WA_DeleteOnClose);
    prepareView(view);
    return view;
}

// Setups run after the modules are registered, so they find them in place. A setup added while
// these run applies from the next view on.
void Application::prepareView(WebEngineView *view)
{
    if (!view)
        return;
    for (const auto &make : d->modules) {
        if (EventModule *module = make())
            view->addEventModule(module);
    }
    // A setup may make more views, and so come back here: iterate over a copy.
    const auto setups = d->setups;
    for (const auto &setup : setups)
        setup(view);
    d->devServer.attach(view);
}

int Application::run(const std::function<void()> &start)
{
    if (!d->application) {
        reportStartupProblem(StartupProblem::ApplicationExisted);
        return 1;
    }
    // Handles --help and bad options by ending the process, so nothing below runs in those cases.
    d->parser.process(*d->application);

    const QStringList arguments = QCoreApplication::arguments();
    {
        // The commands' types are those of the modules every view gets.
        std::vector<std::unique_ptr<EventModule>> modules;
        for (const auto &make : d->modules)
            modules.emplace_back(make());
        // A negative status means no types were asked for and startup goes on; with 0, run()
        // returns 0 before start is called or the event loop begins.
        if (const int status = CommandModule::writeTypesIfRequested(arguments); status >= 0)
            return status;
    }

    // A QApplication made by the host is reported but usable, so unlike the null case above the
    // run continues.
    if (d->existed)
        reportStartupProblem(StartupProblem::ApplicationExisted);
    // Must come before start, since createView() takes both the page URL and the attachment from
    // this object.
    d->devServer = DevServer::fromArguments(arguments);
    if (!d->devServer.problem().isEmpty())
        reportStartupProblem(StartupProblem::DevUrlRefused, d->devServer.problem());

    if (start)
        start();
    return QApplication::exec();
}

} // namespace Kavri
