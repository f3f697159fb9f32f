// Listens on the store's change channel over its own connection and emits changed() for every
// notification another till (or this one) sends. libpq's socket sits in a QSocketNotifier: while
// nothing changes, no query runs and nothing polls.
#pragma once

#include "PgSession.h"

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

class PgChangeListener : public QObject {
    Q_OBJECT
public:
    explicit PgChangeListener(PgSettings settings, QObject* parent = nullptr);
    ~PgChangeListener() override;

    // Connects and listens. Waits for the server up to the connect timeout, so a window starts
    // it on a worker thread with an event loop (moveToThread), where the notifier then lives.
    // False with reason (UTF-8) when the server cannot be reached; call again to retry.
    bool start(QString* reason = nullptr);
    bool listening() const { return notifier_ != nullptr; }

signals:
    // payload: "products <bookmark>" (that product added, changed or deleted), "sale <bookmark>"
    // (its stock and a line), "sales" (a day deleted) or "all" (a shop imported).
    void changed(const QString& payload);
    // The connection broke; no more changed() until start() succeeds again.
    void lost(const QString& reason);

private:
    void readNotifications();
    void stop();

    PgSession session_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
