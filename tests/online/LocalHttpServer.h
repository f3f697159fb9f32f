// A tiny HTTP server on 127.0.0.1 for the tests, on a thread of its own so that it answers
// whatever the test's thread is doing. It answers from a table of paths, remembers every
// request it saw, and counts the connections a client still holds open.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>

class LocalHttpServer : public QThread {
public:
    struct Reply {
        QByteArray body;
        int status = 200;
        QByteArray contentType = "application/octet-stream";
        bool silent = false;     // accept the request, never answer
        bool omitLength = false; // no Content-Length: the body ends when the connection does
    };

    LocalHttpServer();
    ~LocalHttpServer() override;

    // "http://127.0.0.1:<port>"
    QString base() const;
    // An address on which nothing listens (a port that was free a moment ago).
    static QString unreachableBase();

    void serve(const QByteArray& path, const Reply& reply);
    void serve(const QByteArray& path, const QByteArray& body) { serve(path, Reply{body}); }

    QList<QByteArray> requestHeads() const; // each request up to its empty line
    QList<QByteArray> requestedPaths() const;
    int timesRequested(const QByteArray& path) const;
    int openConnections() const { return open_.load(); }
    void clearRequests();

protected:
    void run() override;

private:
    Reply replyFor(const QByteArray& head);

    mutable QMutex mutex_;
    QMap<QByteArray, Reply> replies_;
    QList<QByteArray> heads_;
    std::atomic<quint16> port_{0};
    std::atomic<int> open_{0};
    QSemaphore started_;
};
