// Connecting follows libpq's PQconnectPoll protocol (wait for what it asks, call it again) with a
// timer for the connect timeout, which libpq itself does not keep in this mode. Notifications
// arrive mixed with other traffic; each readable event drains them all.
#include "PgChangeListener.h"

#include "LibPq.h"
#include "PgShopStore.h"

#include <QSocketNotifier>

PgChangeListener::PgChangeListener(PgSettings settings, QObject* parent) : QObject(parent), session_(std::move(settings))
{
    connectTimer_.setSingleShot(true);
    connect(&connectTimer_, &QTimer::timeout, this,
            [this] { fail(QString::fromUtf8("数据库服务器在限定时间内没有响应")); });
}

PgChangeListener::~PgChangeListener()
{
    notifier_.reset(); // before the socket closes
    session_.close();
}

void PgChangeListener::retireNotifier()
{
    // Often called from the notifier's own signal: disabled at once (before its socket closes),
    // deleted once that signal has returned.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
}

void PgChangeListener::stop()
{
    retireNotifier();
    connectTimer_.stop();
    session_.close();
    connecting_ = listening_ = false;
}

void PgChangeListener::fail(const QString& reason)
{
    stop();
    emit lost(reason);
}

bool PgChangeListener::start(QString* reason)
{
    stop();
    std::string error;
    if (!session_.startConnect(error)) {
        if (reason)
            *reason = QString::fromStdString(error);
        return false;
    }
    connecting_ = true;
    connectTimer_.start(session_.settings().connectTimeoutSeconds * 1000);
    watch(true); // libpq's protocol starts as if it had asked to write
    return true;
}

void PgChangeListener::watch(bool forWrite)
{
    // The socket may change while connecting (another address of the same host).
    retireNotifier();
    notifier_ = std::make_unique<QSocketNotifier>(libpq()->socket(session_.raw()),
                                                  forWrite ? QSocketNotifier::Write : QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this,
            [this] { connecting_ ? pollConnection() : readSocket(); });
}

void PgChangeListener::pollConnection()
{
    const LibPq* pq = libpq();
    switch (pq->connectPoll(session_.raw())) {
    case PGRES_POLLING_OK:
        connectTimer_.stop();
        connecting_ = false;
        sendListen();
        break;
    case PGRES_POLLING_READING:
        watch(false);
        break;
    case PGRES_POLLING_WRITING:
        watch(true);
        break;
    default:
        fail(QString::fromUtf8(pq->errorMessage(session_.raw())).trimmed());
        break;
    }
}

void PgChangeListener::sendListen()
{
    const LibPq* pq = libpq();
    const std::string sql = std::string("LISTEN ") + PgShopStore::kChannel;
    // A few bytes: they go out at once, so no wait for the socket to take them.
    if (pq->setnonblocking(session_.raw(), 1) != 0
        || !pq->sendQueryParams(session_.raw(), sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0)
        || pq->flush(session_.raw()) != 0) {
        fail(QString::fromUtf8(pq->errorMessage(session_.raw())).trimmed());
        return;
    }
    watch(false);
}

void PgChangeListener::readSocket()
{
    const LibPq* pq = libpq();
    pg_conn* conn = session_.raw();
    if (!pq->consumeInput(conn) || pq->status(conn) != CONNECTION_OK) {
        fail(QString::fromUtf8(pq->errorMessage(conn)).trimmed());
        return;
    }
    // The answer to LISTEN comes first; after that only notifications arrive.
    while (!pq->isBusy(conn)) {
        PGresult* r = pq->getResult(conn);
        if (!r)
            break;
        const bool ok = pq->resultStatus(r) == PGRES_COMMAND_OK;
        const QString error = QString::fromUtf8(pq->resultErrorMessage(r)).trimmed();
        pq->clear(r);
        if (!ok) {
            fail(error);
            return;
        }
        if (!listening_) {
            listening_ = true;
            emit ready();
        }
    }
    while (PGnotify* n = pq->notifies(conn)) {
        const QString payload = QString::fromUtf8(n->extra);
        pq->freemem(n);
        emit changed(payload);
    }
}
