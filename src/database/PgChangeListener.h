// Listens on the store's change channel over its own connection and emits changed() for every
// notification another till (or this one) sends. Nothing here blocks: connecting, LISTEN and the
// notifications all go through libpq's socket in a QSocketNotifier, so the listener lives on the
// window thread; while nothing changes, no query runs and nothing polls.
#pragma once

#include "PgSession.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QSocketNotifier;

class PgChangeListener : public QObject {
    Q_OBJECT
public:
    explicit PgChangeListener(PgSettings settings, QObject* parent = nullptr);
    ~PgChangeListener() override;

    // Starts connecting; ready() follows once the server listens for us, lost() if it cannot.
    // False (with reason, UTF-8) only when no attempt could start, e.g. libpq is missing.
    // Calling it again starts afresh.
    bool start(QString* reason = nullptr);
    bool listening() const { return listening_; }

signals:
    void ready();
    // payload: "products <bookmark>" (that product added, changed or deleted), "sale <bookmark>"
    // (its stock and a line), "sales" (a day deleted) or "all" (a shop imported).
    void changed(const QString& payload);
    // Connecting failed or the connection broke; nothing more until start() succeeds again.
    void lost(const QString& reason);

private:
    void pollConnection();
    void watch(bool forWrite);
    void sendListen();
    void readSocket();
    void fail(const QString& reason);
    void stop();
    void retireNotifier();

    PgSession session_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer connectTimer_;
    bool connecting_ = false;
    bool listening_ = false;
};
