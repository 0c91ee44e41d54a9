// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/singleinstance.h>

#include "services/instancemessage.h"
#include "services/peeruser.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QLockFile>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <vector>

namespace Kavri {

namespace {

// A peer gets this long to send its start.
constexpr int PeerTimeout = 5000;
// Peers being read at once; a further one is dropped at once.
constexpr int MaxPeers = 8;
// The first instance's answer once it has taken a start.
constexpr char Taken = 'k';

InstanceStart startOf(const QStringList &arguments, const QString &directory)
{
    InstanceStart start;
    for (const QString &argument : arguments)
        start.arguments.push_back(argument.toStdString());
    start.directory = directory.toStdString();
    return start;
}

} // namespace

class SingleInstancePrivate
{
public:
    QString key;
    QString server;
    QString lockPath;
    std::unique_ptr<QLockFile> lock;
    QLocalServer listener;
    int peers = 0;
    QPointer<QWidget> window;
    std::vector<QPointer<CommandModule>> modules;
};

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<SingleInstancePrivate>())
{
    d->key = key.isEmpty() ? QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName()
                           : key;
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(d->key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
#ifdef Q_OS_WIN
    // A pipe's name is machine-wide: the user is part of it, and the pipe
    // admits that user only.
    const QString user = qEnvironmentVariable("USERDOMAIN") + QLatin1Char('\\') + qEnvironmentVariable("USERNAME");
    d->server = QStringLiteral("kavri-")
        + QString::fromLatin1(
              QCryptographicHash::hash((user + QLatin1Char('\n') + d->key).toUtf8(), QCryptographicHash::Sha256)
                  .toHex()
                  .left(24));
    const QString directory = QDir::tempPath();
#else
    // Qt makes the runtime directory the user's alone (0700), and gives
    // none when it is another user's.
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!directory.isEmpty())
        d->server = directory + QStringLiteral("/kavri-") + hash + QStringLiteral(".socket");
#endif
    if (!directory.isEmpty())
        d->lockPath = directory + QStringLiteral("/kavri-") + hash + QStringLiteral(".lock");

    d->listener.setSocketOptions(QLocalServer::UserAccessOption);
    d->listener.setMaxPendingConnections(MaxPeers);
    connect(&d->listener, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = d->listener.nextPendingConnection()) {
            if (d->peers >= MaxPeers || !peerIsSameUser(*peer)) {
                peer->abort();
                peer->deleteLater();
                continue;
            }
            ++d->peers;
            peer->setReadBufferSize(qint64(HandOffReader::MaxBytes) + 4);
            auto reader = std::make_shared<HandOffReader>();
            auto *deadline = new QTimer(peer);
            deadline->setSingleShot(true);
            connect(deadline, &QTimer::timeout, peer, &QLocalSocket::abort);
            deadline->start(PeerTimeout);
            connect(peer, &QLocalSocket::disconnected, this, [this, peer] {
                --d->peers;
                peer->deleteLater();
            });
            connect(peer, &QLocalSocket::readyRead, this, [this, peer, reader] {
                const HandOffReader::State state = reader->feed(peer->readAll());
                if (state == HandOffReader::State::Bad) {
                    peer->abort();
                } else if (state == HandOffReader::State::Complete) {
                    const HandOff handOff = reader->message();
                    peer->write(&Taken, 1);
                    peer->flush();
                    peer->disconnectFromServer();
                    if (QWidget *const window = d->window.data()) {
                        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
                        window->show();
                        window->raise();
                        window->activateWindow();
                    }
                    const InstanceStart start = startOf(handOff.arguments, handOff.directory);
                    for (const QPointer<CommandModule> &module : std::vector<QPointer<CommandModule>>(d->modules)) {
                        if (module)
                            module->push("second-start", start);
                    }
                    // Last: a receiver may delete this object.
                    Q_EMIT secondStart(handOff.arguments, handOff.directory);
                }
            });
        }
    });
}

SingleInstance::~SingleInstance()
{
    d->listener.close();
}

QString SingleInstance::serverName() const
{
    return d->server;
}

void SingleInstance::setWindow(QWidget *window)
{
    d->window = window ? window->window() : nullptr;
}

SingleInstance::Role SingleInstance::start(const QStringList &arguments, int timeout)
{
    const QStringList handed = arguments.isEmpty() ? QCoreApplication::arguments() : arguments;
    // Nowhere private to meet: no other start could be trusted, run alone.
    if (d->lockPath.isEmpty())
        return Role::First;
    d->lock = std::make_unique<QLockFile>(d->lockPath);
    // Stale only when its process is gone, however long it has run.
    d->lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        if (d->lock->tryLock(0)) {
            // The lock is ours: a socket left there is a crashed first's.
            QLocalServer::removeServer(d->server);
            d->listener.listen(d->server);
            return Role::First;
        }
        if (d->lock->error() != QLockFile::LockFailedError) {
            // No lock can be taken where the lock belongs: run alone.
            return Role::First;
        }
        QLocalSocket socket;
        socket.connectToServer(d->server);
        if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 1)))) {
            // Only a first instance of this user may have the arguments.
            if (!peerIsSameUser(socket))
                return Role::Unreachable;
            socket.write(encodeHandOff({handed, QDir::currentPath()}));
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 1))))
                ;
            while (socket.state() == QLocalSocket::ConnectedState && socket.bytesAvailable() < 1
                   && socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1))))
                ;
            char answer = 0;
            if (socket.read(&answer, 1) == 1 && answer == Taken)
                return Role::HandedOff;
            return Role::Unreachable;
        }
        if (deadline.hasExpired())
            return Role::Unreachable;
        // The first may hold the lock and not listen yet.
        QThread::msleep(50);
    }
}

CommandModule *SingleInstance::createModule(std::string name)
{
    auto *module = new CommandModule(std::move(name));
    module->declarePush<InstanceStart>("second-start");
    module->command("start", [] { return startOf(QCoreApplication::arguments(), QDir::currentPath()); });
    d->modules.erase(std::remove(d->modules.begin(), d->modules.end(), nullptr), d->modules.end());
    d->modules.push_back(module);
    return module;
}

} // namespace Kavri
