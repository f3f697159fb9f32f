// Each connection carries one request; the reply ends by closing it, as HTTP/1.0 expects.
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

LocalHttpServer::LocalHttpServer()
{
    // start() runs run() on the new thread. acquire() blocks the constructor until run() has
    // listened and stored port_, so base() never reports port 0.
    start();
    started_.acquire();
}

LocalHttpServer::~LocalHttpServer()
{
    // quit() ends the exec() loop in run(), and wait() joins the thread before the members its
    // handlers use (mutex_, the maps, open_) are destroyed.
    quit();
    wait();
}

QString LocalHttpServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_.load());
}

QString LocalHttpServer::unreachableBase()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port; closing the probe frees it again, so nothing is
    // listening at the returned address.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void LocalHttpServer::serve(const QByteArray& path, const Reply& reply)
{
    QMutexLocker lock(&mutex_);
    replies_.insert(path, reply);
}

QList<QByteArray> LocalHttpServer::requestHeads() const
{
    QMutexLocker lock(&mutex_);
    return heads_;
}

QList<QByteArray> LocalHttpServer::requestedPaths() const
{
    QList<QByteArray> paths;
    // The request line reads "METHOD path VERSION", so element 1 after splitting on spaces is the
    // path; value(1) gives an empty array when there is no space.
    for (const QByteArray& head : requestHeads())
        paths.append(head.split(' ').value(1));
    return paths;
}

int LocalHttpServer::timesRequested(const QByteArray& path) const
{
    return static_cast<int>(requestedPaths().count(path));
}

void LocalHttpServer::clearRequests()
{
    QMutexLocker lock(&mutex_);
    heads_.clear();
}

LocalHttpServer::Reply LocalHttpServer::replyFor(const QByteArray& head)
{
    QMutexLocker lock(&mutex_);
    heads_.append(head);
    const QByteArray path = head.split(' ').value(1);
    // Any path not registered through serve gets a 404 with the body "not found", which tests can
    // see as downloaded text.
    return replies_.value(path, Reply{"not found", 404, "text/plain"});
}

void LocalHttpServer::run()
{
    // The server lives on this thread's stack, and its sockets are its children, so they are
    // deleted when run() returns.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    port_ = server.serverPort();
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            socket->setParent(&server);
            // A connection counts as open until the client disconnects; openConnections reads the
            // atomic from the test's thread.
            ++open_;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { --open_; });
            // A request can arrive in several pieces, so the bytes gather in a buffer shared with
            // the readyRead handler until the blank line ends the head.
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                *pending += socket->readAll();
                const qsizetype end = pending->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const Reply reply = replyFor(pending->left(end));
                pending->clear();
                // Cutting off readyRead leaves each connection with one request; anything the
                // client sends afterwards is ignored.
                socket->disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
                // A silent reply is recorded but never answered; the connection stays open until
                // the client closes it.
                if (reply.silent)
                    return;
                // With omitLength the header has no Content-Length, so the client learns where the
                // body ends only when the connection closes.
                socket->write("HTTP/1.0 " + QByteArray::number(reply.status) + " Reply\r\n"
                              "Content-Type: " + reply.contentType + "\r\n"
                              + (reply.omitLength ? QByteArray() : "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n")
                              + "Connection: close\r\n\r\n");
                socket->write(reply.body);
                // Closing after the body ends the reply, as the Connection: close header
                // announces.
                socket->disconnectFromHost();
            });
        }
    });
    // Released only after listen() and port_ are set, which is what the constructor waits for.
    started_.release();
    exec();
}
