// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTS_PAGESERVER_H
#define KAVRI_TESTS_PAGESERVER_H

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace KavriTest {

// A minimal HTTP server on 127.0.0.1 with fixed answers per path: one origin
// for web tests. One request per connection, answered in the event loop.
class PageServer : public QObject
{
public:
    // Listens on a port chosen by the system, so several servers, each its own origin, can run at
    // once. A failure is only recorded; the test has to check isListening().
    PageServer()
    {
        listening = server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = server.nextPendingConnection())
                serve(socket);
        });
    }

    bool isListening() const { return listening; }

    // The path needs its leading slash, and the port is only known while the server listens.
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    }

    // Builds the whole response in advance. The charset is appended to type, so pass it without
    // parameters. A later page() or redirect() for the same path replaces this answer.
    void page(const QString &path, const QByteArray &html, const QByteArray &type = "text/html")
    {
        answers.insert(path, "HTTP/1.1 200 OK\r\nContent-Type: " + type + "; charset=utf-8\r\n"
                                 "Cache-Control: no-store\r\nContent-Length: "
                           + QByteArray::number(html.size()) + "\r\nConnection: close\r\n\r\n" + html);
    }

    // A path that is never answered: its request stays open.
    void hang(const QString &path) { hanging.insert(path, true); }

    void redirect(const QString &path, const QUrl &to)
    {
        answers.insert(path, "HTTP/1.1 302 Found\r\nLocation: " + to.toEncoded()
                           + "\r\nCache-Control: no-store\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // A request may arrive in pieces, so they are collected per socket until the blank
            // line that ends the headers.
            QByteArray &request = pending[socket];
            request += socket->readAll();
            if (!request.contains("\r\n\r\n"))
                return;
            // Taken before the removal below, which destroys the array that request refers to.
            // "GET /a?x=1 HTTP/1.1" yields "/a?x=1", then "/a" without the query.
            const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
            pending.remove(socket);
            QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
            path = path.left(path.indexOf(QLatin1Char('?')) < 0 ? path.size() : path.indexOf(QLatin1Char('?')));
            // Comes before the lookup, so hang() wins over an answer set for the same path.
            if (hanging.contains(path))
                return;
            static const QByteArray missing =
                "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            socket->write(answers.value(path, missing));
            // Closes only after the written bytes have been sent.
            socket->disconnectFromHost();
        });
    }

    QTcpServer server;
    bool listening = false;
    QHash<QString, QByteArray> answers;
    QHash<QString, bool> hanging;
    QHash<QTcpSocket *, QByteArray> pending;
};

} // namespace KavriTest

#endif // KAVRI_TESTS_PAGESERVER_H
