// Notifications arrive in any order with other traffic; each readable event drains them all.
#include "PgChangeListener.h"

#include "LibPq.h"
#include "PgShopStore.h"

#include <QSocketNotifier>

PgChangeListener::PgChangeListener(PgSettings settings, QObject* parent) : QObject(parent), session_(std::move(settings))
{
}

PgChangeListener::~PgChangeListener()
{
    stop();
}

void PgChangeListener::stop()
{
    notifier_.reset(); // before the socket closes
    session_.close();
}

bool PgChangeListener::start(QString* reason)
{
    stop();
    std::string error;
    if (!session_.connect(error) || !session_.exec(std::string("LISTEN ") + PgShopStore::kChannel, error)) {
        stop();
        if (reason)
            *reason = QString::fromStdString(error);
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(libpq()->socket(session_.raw()), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &PgChangeListener::readNotifications);
    return true;
}

void PgChangeListener::readNotifications()
{
    const LibPq* pq = libpq();
    if (!pq->consumeInput(session_.raw()) || pq->status(session_.raw()) != CONNECTION_OK) {
        const QString reason = QString::fromUtf8(pq->errorMessage(session_.raw())).trimmed();
        stop();
        emit lost(reason);
        return;
    }
    while (PGnotify* n = pq->notifies(session_.raw())) {
        const QString payload = QString::fromUtf8(n->extra);
        pq->freemem(n);
        emit changed(payload);
    }
}
