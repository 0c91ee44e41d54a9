// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "testinput.h"

#include "keyrequest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtWebEngineWidgets/QWebEnginePage>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>

namespace Kavri::Endpoint {

namespace {

// The page's mark, set by kavri/playwright over DevTools in the page's own
// world; read back as a string or nothing, so that a page cannot make the
// lookup run anything of its own.
const QString markScript = QStringLiteral(
    "(function () { var m = window[Symbol.for('kavri.testInput')]; return typeof m === 'string' ? m : ''; })()");

// Pages looked up by their mark, as long as they live; a page is marked
// once per DevTools session, so this stays small, and is emptied if not.
constexpr int MaxMarks = 256;

class Connection : public QObject
{
public:
    Connection(QLocalSocket *socket, QHash<QString, QPointer<QWebEngineView>> *marks)
        : QObject(socket), socket(socket), marks(marks)
    {
        // Qt reads no more from the system than a few lines: a client that
        // floods waits for the answers instead of growing this buffer.
        socket->setReadBufferSize(4 * MaxKeyRequestLine);
        connect(socket, &QLocalSocket::readyRead, this, &Connection::next);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    // One request at a time, in order: a key is answered once the page has it.
    void next()
    {
        while (!busy && socket->state() == QLocalSocket::ConnectedState) {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > MaxKeyRequestLine)
                    refuseAndClose();
                return;
            }
            QByteArray line = socket->readLine(MaxKeyRequestLine + 2);
            if (!line.endsWith('\n')) {
                refuseAndClose();
                return;
            }
            line.chop(1);
            if (line.endsWith('\r'))
                line.chop(1);
            const ParsedKeyRequest parsed = parseKeyRequest(line);
            if (!parsed.request) {
                socket->write(keyReply(parsed.id, parsed.error));
                continue;
            }
            busy = true;
            deliver(*parsed.request);
        }
    }

    void refuseAndClose()
    {
        socket->write(keyReply(std::nullopt, QStringLiteral("line longer than 4096 bytes")));
        socket->disconnectFromServer();
    }

    void finish(const KeyRequest &request, const QString &error)
    {
        busy = false;
        socket->write(keyReply(request.id, error));
        QMetaObject::invokeMethod(this, &Connection::next, Qt::QueuedConnection);
    }

    void deliver(const KeyRequest &request)
    {
        const QPointer<QWebEngineView> known = marks->value(request.page);
        if (known) {
            press(known, request);
            return;
        }
        // Every view is asked for its page's mark; the first that has it takes the key.
        QList<QPointer<QWebEngineView>> views;
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget *widget : widgets) {
            if (auto *view = qobject_cast<QWebEngineView *>(widget))
                views.append(view);
        }
        if (views.isEmpty()) {
            finish(request, noPage(request));
            return;
        }
        struct Lookup
        {
            int left;
            bool done = false;
        };
        auto lookup = std::make_shared<Lookup>(Lookup {int(views.size())});
        const QPointer<Connection> self(this);
        for (const QPointer<QWebEngineView> &view : views) {
            view->page()->runJavaScript(markScript, 0, [self, view, request, lookup](const QVariant &mark) {
                --lookup->left;
                if (!self || lookup->done)
                    return;
                if (view && mark.toString() == request.page) {
                    lookup->done = true;
                    if (self->marks->size() >= MaxMarks)
                        self->marks->clear();
                    self->marks->insert(request.page, view);
                    self->press(view, request);
                } else if (lookup->left == 0) {
                    lookup->done = true;
                    self->finish(request, noPage(request));
                }
            });
        }
        // A page that a dialog keeps busy never answers: the others had the time to.
        QTimer::singleShot(5000, this, [this, request, lookup] {
            if (lookup->done)
                return;
            lookup->done = true;
            finish(request, noPage(request));
        });
    }

    static QString noPage(const KeyRequest &request)
    {
        return QStringLiteral("no page has the mark \"%1\"").arg(request.page);
    }

    void press(const QPointer<QWebEngineView> &view, const KeyRequest &request)
    {
        // The focus proxy is the widget QtWebEngine reads keys from; a view
        // that has not had the focus yet gets it, as a click would give it.
        QWidget *target = view->focusProxy() ? view->focusProxy() : view.data();
        if (!target->hasFocus())
            target->setFocus(Qt::OtherFocusReason);
        const KeyStroke &key = request.stroke;
        QKeyEvent event(key.press ? QEvent::KeyPress : QEvent::KeyRelease, key.key, key.modifiers,
                        key.nativeScanCode, 0, 0, key.text, key.autoRepeat);
        const QPointer<Connection> self(this);
        QCoreApplication::sendEvent(target, &event);
        // The page's handlers and the application's filters ran: either may have closed the view or the socket.
        if (!self)
            return;
        if (!view) {
            finish(request, QString());
            return;
        }
        // Answered once a script of the page's has run after the key, so
        // that what the caller reads next sees the key's effect; or after a
        // second, for a page that a dialog the key opened keeps busy.
        auto answered = std::make_shared<bool>(false);
        const auto answer = [self, request, answered] {
            if (!self || *answered)
                return;
            *answered = true;
            self->finish(request, QString());
        };
        view->page()->runJavaScript(QStringLiteral("0"), 0, [answer](const QVariant &) { answer(); });
        QTimer::singleShot(1000, this, answer);
    }

    QLocalSocket *socket;
    QHash<QString, QPointer<QWebEngineView>> *marks;
    bool busy = false;
};

class Server : public QLocalServer
{
public:
    explicit Server(QObject *parent) : QLocalServer(parent)
    {
        setSocketOptions(QLocalServer::UserAccessOption);
        connect(this, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = nextPendingConnection())
                new Connection(socket, &marks);
        });
    }

private:
    QHash<QString, QPointer<QWebEngineView>> marks;
};

QTemporaryDir *directory = nullptr;

QString socketPath()
{
    return directory->filePath(QStringLiteral("input"));
}

void listen()
{
    auto *server = new Server(QCoreApplication::instance());
    if (!server->listen(socketPath())) {
        std::fprintf(stderr, "kavri: no test input: %s\n", server->errorString().toLocal8Bit().constData());
        std::fflush(stderr);
        delete server;
    }
}

} // namespace

QByteArray prepareTestInput()
{
    // Removed with its socket when the process ends normally.
    static QTemporaryDir made(QDir::tempPath() + QStringLiteral("/kavri-input-XXXXXX"));
    if (!made.isValid())
        return "kavri: no test input: " + made.errorString().toLocal8Bit();
    directory = &made;
    qAddPreRoutine(listen);
    return "kavri: test input " + QFile::encodeName(socketPath());
}

} // namespace Kavri::Endpoint
