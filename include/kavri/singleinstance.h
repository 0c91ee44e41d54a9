// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_SINGLEINSTANCE_H
#define KAVRI_SINGLEINSTANCE_H

/*! \file
 * Kavri::SingleInstance: one running instance of the application per user.
 */

#include <kavri/commandmodule.h>
#include <kavri/kavri_export.h>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <string>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Kavri {

/*! The start of a process: its arguments and the directory it was started in. */
struct InstanceStart
{
    std::vector<std::string> arguments; //!< as the process got them, the program first
    std::string directory;              //!< its working directory
};
KAVRI_STRUCT(InstanceStart, arguments, directory)

class SingleInstancePrivate;

/*!
 * Keeps one instance of the application running per user: a second start
 * hands its arguments to the first, which raises its window and tells its
 * page, and then exits.
 *
 * \code
 * Kavri::SingleInstance instance;
 * if (instance.start() != Kavri::SingleInstance::Role::First)
 *     return 0; // the first instance has the arguments
 * WebEngineView view(url);
 * instance.setWindow(&view);
 * view.addEventModule(instance.createModule(), Kavri::Ownership::ViewOwns, {url});
 * \endcode
 *
 * The first instance listens on a local socket in a directory only the user
 * can enter (the runtime directory, XDG_RUNTIME_DIR), named after a hash of
 * the key, and takes only peers of its own user; a lock file beside it
 * decides which start is the first, also when two start at once or the
 * previous first crashed. A message is at most 64 KB; a peer that sends
 * more, or anything else than one start, is dropped. Without a private
 * runtime directory (one of another user's) every start runs alone.
 */
class KAVRI_EXPORT SingleInstance : public QObject
{
    Q_OBJECT
public:
    /*! What start() made of this process. */
    enum class Role {
        First,      //!< no other instance runs: this one listens for the next starts
        HandedOff,  //!< the first instance took the arguments: exit now
        Unreachable //!< another instance holds the lock but did not take them in time
    };

    /*!
     * An instance known by \a key: the application's organisation and name
     * when empty. Instances of one user with one key are one application.
     */
    explicit SingleInstance(const QString &key = QString(), QObject *parent = nullptr);
    /*! Stops listening and gives up the lock. */
    ~SingleInstance() override;

    /*!
     * Becomes the first instance, or hands \a arguments (the process's own
     * when empty) and the working directory to the first one, waiting up to
     * \a timeout milliseconds for it to take them. Call it once, early.
     */
    Role start(const QStringList &arguments = QStringList(), int timeout = 5000);

    /*! The window raised when a later start arrives; the one of \a window when it is a child. */
    void setWindow(QWidget *window);

    /*!
     * A module for the page, created with new (the view owns it once
     * registered): its command "start" answers this process's own start,
     * and each later start is pushed as the event "second-start", both as
     * InstanceStart.
     */
    CommandModule *createModule(std::string name = "instance");

    /*! Where the first instance listens: a socket path, or a pipe's name on Windows. */
    QString serverName() const;

Q_SIGNALS:
    /*! A later start of the application handed over \a arguments, started in \a directory. */
    void secondStart(const QStringList &arguments, const QString &directory);

private:
    std::unique_ptr<SingleInstancePrivate> d;
};

} // namespace Kavri

#endif // KAVRI_SINGLEINSTANCE_H
