// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_APPLICATION_H
#define KAVRI_APPLICATION_H

/*! \file
 * Kavri::Application: the start-up of a Kavri application in one object.
 */

#include <kavri/kavri_export.h>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

// The view, and the module classes it names.
#include <kavri/webengineview.h>

#include <functional>
#include <memory>

class QApplication;
class QCommandLineOption;
class QWidget;

namespace Kavri {

class DevServer;

/*!
 * The application object of a Kavri application: it takes the start-up
 * steps in the order Qt and QtWebEngine need them, so that main() names only
 * what is the application's own.
 *
 * The constructor, first thing in main(), registers kavri://app/
 * (AppScheme::registerScheme()), reads the test endpoint's switch
 * (TestEndpoint::enableFromEnvironment()), sets Qt::AA_ShareOpenGLContexts
 * and then makes the QApplication. run() reads the command line (--help,
 * --dev-url and the application's own options), writes the page's types
 * when the build asks for them (CommandModule::writeTypesIfRequested(),
 * with one instance of every module given to addModule()) and ends there,
 * otherwise calls the application's start function to make its windows and
 * runs the event loop until the last window closes. Every problem of the
 * start-up (a dev URL refused, the object made after a QApplication) is one
 * line on standard error, starting "kavri: ".
 *
 * Views made by createView(), or given to prepareView(), get every module
 * of addModule() and every setup of addViewSetup(), and the dev server's
 * switch (DevServer::attach()).
 *
 * \code
 * int main(int argc, char **argv)
 * {
 *     Kavri::Application app(argc, argv, QStringLiteral("Notes"));
 *     app.addModule([] { return new NotesModule; });
 *     return app.run([&] {
 *         auto *view = app.createView();
 *         view->resize(900, 600);
 *         view->show();
 *     });
 * }
 * \endcode
 *
 * There is one such object in a process; make it on the stack of main().
 */
class KAVRI_EXPORT Application
{
public:
    /*!
     * Takes the steps that must come before the QApplication, then makes it
     * from \a argc and \a argv (which must outlive this object, as Qt
     * requires) and names it \a name when that is not empty.
     */
    Application(int &argc, char **argv, const QString &name = QString());
    /*! Deletes the windows still open, then the QApplication. */
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    /*! The object of this process, or null before it exists. */
    static Application *instance();

    /*! The QApplication this object made. */
    QApplication *qApplication() const;

    /*! Adds \a option to the command line that run() reads (and --help shows). */
    void addOption(const QCommandLineOption &option);
    /*! After run() read the command line: whether \a option was given. */
    bool isSet(const QCommandLineOption &option) const;
    /*! After run() read the command line: the value of \a option, or its default. */
    QString value(const QCommandLineOption &option) const;

    /*!
     * Every view made by createView() or given to prepareView() gets a
     * module made by \a make (and owns it). run() also makes one to write the
     * page's types: give command modules here, not in the start function.
     */
    void addModule(std::function<EventModule *()> make);
    /*!
     * Calls \a setup for every view made by createView() or given to
     * prepareView(), after the modules: the way for a part of the application
     * (or a service of the library) to add modules, origins or settings to
     * every view without knowing where they are made.
     */
    void addViewSetup(std::function<void(WebEngineView *)> setup);

    /*! The dev server's switch, read by run(); off before. */
    const DevServer &devServer() const;
    /*!
     * The page to show at \a path: the dev server's URL with that path when
     * the switch is on, kavri://app\a path otherwise.
     */
    QUrl pageUrl(const QString &path = QStringLiteral("/")) const;
    /*!
     * A view of pageUrl(\a path) with \a parent, prepared (prepareView()).
     * Without a parent it is a top-level window, deleted when closed.
     */
    WebEngineView *createView(const QString &path = QStringLiteral("/"), QWidget *parent = nullptr);
    /*! Gives \a view the modules, setups and dev switch that createView() gives. */
    void prepareView(WebEngineView *view);

    /*!
     * Reads the command line, writes the page's types when asked (and
     * returns), reports the start-up's problems, then calls \a start, which
     * makes and shows the windows, and runs the event loop. The application
     * ends when its last window closes (DevTools windows do not count).
     * Returns the status for main() to return.
     */
    int run(const std::function<void()> &start);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace Kavri

#endif // KAVRI_APPLICATION_H
