// Non-blocking libpq driven by poll() with one deadline per call: libpq itself would wait for a
// silent server for as long as the kernel keeps the socket. Keepalives and the TCP user timeout
// make a dead network show up even between statements.
#include "PgSession.h"

#include "LibPq.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Steady clock, so a deadline cannot move when the wall clock is set.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Strips only trailing newlines and spaces, which libpq messages end with.
std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Writes the low `bytes` bytes of v, most significant first. For example, int4(1) gives 00 00 00
// 01.
void putBigEndian(std::string& out, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

uint64_t getBigEndian(const char* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | static_cast<unsigned char>(p[i]);
    return v;
}

} // namespace

// Type 20 is int8; the value goes in binary, so its bytes are the big-endian two's complement.
PgParam PgParam::int8(int64_t v)
{
    PgParam p{20, {}, true};
    putBigEndian(p.bytes, static_cast<uint64_t>(v), 8);
    return p;
}

PgParam PgParam::int4(int32_t v)
{
    PgParam p{23, {}, true};
    putBigEndian(p.bytes, static_cast<uint32_t>(v), 4);
    return p;
}

// Sends the float's IEEE bits unchanged as binary type 700 (float4).
PgParam PgParam::float4(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PgParam p{700, {}, true};
    putBigEndian(p.bytes, bits, 4);
    return p;
}

PgResult::~PgResult()
{
    if (r_)
        libpq()->clear(r_);
}

// Clears the result this object holds before taking o's, and leaves o empty so only one of them
// clears it.
PgResult& PgResult::operator=(PgResult&& o) noexcept
{
    if (this != &o) {
        if (r_)
            libpq()->clear(r_);
        r_ = o.r_;
        o.r_ = nullptr;
    }
    return *this;
}

int PgResult::rows() const
{
    return r_ ? libpq()->ntuples(r_) : 0;
}

bool PgResult::isNull(int row, int column) const
{
    return libpq()->getisnull(r_, row, column) != 0;
}

const char* PgResult::at(int row, int column) const
{
    return libpq()->getvalue(r_, row, column);
}

std::string PgResult::bytes(int row, int column) const
{
    return std::string(at(row, column), static_cast<size_t>(libpq()->getlength(r_, row, column)));
}

int64_t PgResult::int8(int row, int column) const
{
    // A NULL column reads as 0 here, as in int4 and float4.
    return isNull(row, column) ? 0 : static_cast<int64_t>(getBigEndian(at(row, column), 8));
}

int32_t PgResult::int4(int row, int column) const
{
    return isNull(row, column) ? 0 : static_cast<int32_t>(getBigEndian(at(row, column), 4));
}

float PgResult::float4(int row, int column) const
{
    if (isNull(row, column))
        return 0;
    const auto bits = static_cast<uint32_t>(getBigEndian(at(row, column), 4));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

bool PgResult::boolean(int row, int column) const
{
    // A binary bool is one byte: nonzero is true, and NULL reads as false.
    return !isNull(row, column) && at(row, column)[0] != 0;
}

std::string PgConnectionString(const std::string& connection)
{
    const bool bareName = !connection.empty() && connection.find('=') == std::string::npos
        && connection.find("://") == std::string::npos;
    return bareName ? "service=" + connection : connection;
}

PgSession::PgSession(PgSettings settings) : settings_(std::move(settings)) {}

PgSession::~PgSession()
{
    close();
}

void PgSession::close()
{
    if (conn_)
        libpq()->finish(conn_);
    conn_ = nullptr;
}

bool PgSession::connected() const
{
    return conn_ && libpq()->status(conn_) == CONNECTION_OK;
}

bool PgSession::inTransaction() const
{
    return conn_ && libpq()->transactionStatus(conn_) != PQTRANS_IDLE;
}

// One deadline serves every wait of a statement or connect. An interrupted poll retries with the
// time that is left, and a wakeup with events reports true.
bool PgSession::wait(bool forWrite, int64_t deadlineMs, std::string& error)
{
    pollfd fd{libpq()->socket(conn_), static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    if (fd.fd < 0) {
        error = "与数据库服务器的连接已断开";
        return false;
    }
    for (;;) {
        const int64_t left = deadlineMs - nowMs();
        if (left <= 0) {
            error = "数据库服务器在限定时间内没有响应";
            return false;
        }
        const int r = ::poll(&fd, 1, static_cast<int>(left));
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR) {
            error = std::strerror(errno);
            return false;
        }
    }
}

bool PgSession::connect(std::string& error)
{
    const LibPq* pq = libpq();
    if (!pq) {
        error = "未找到数据库客户端库 libpq5，请先安装";
        return false;
    }
    // A live connection is kept as it is and is not set up again.
    if (connected())
        return true;
    if (!startConnect(error))
        return false;
    // The whole handshake, over all its waits, shares one deadline of connectTimeoutSeconds.
    const int64_t deadline = nowMs() + int64_t(settings_.connectTimeoutSeconds) * 1000;
    // PQconnectPoll's protocol begins as if it had asked to write.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK) {
        if (state == PGRES_POLLING_FAILED) {
            error = trimmed(pq->errorMessage(conn_));
            close();
            return false;
        }
        if (!wait(state == PGRES_POLLING_WRITING, deadline, error)) {
            close();
            return false;
        }
        state = pq->connectPoll(conn_);
    }
    if (pq->setnonblocking(conn_, 1) != 0) {
        error = trimmed(pq->errorMessage(conn_));
        close();
        return false;
    }
    // Notices (a table that already exists) would go to stderr; failures come back as results.
    return exec("SET statement_timeout = " + std::to_string(settings_.statementTimeoutMs), error)
        && exec("SET client_min_messages = warning", error);
}

// Any earlier connection is finished first. The third argument lets dbname hold a full connection
// string whose keys override the defaults before it.
bool PgSession::startConnect(std::string& error)
{
    const LibPq* pq = libpq();
    if (!pq) {
        error = "未找到数据库客户端库 libpq5，请先安装";
        return false;
    }
    close();
    const std::string timeout = std::to_string(settings_.connectTimeoutSeconds);
    const std::string dbname = PgConnectionString(settings_.connection);
    // The caller's string comes after our defaults, so what it sets wins.
    const char* keys[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                          "keepalives_count", "tcp_user_timeout", "application_name", "dbname",
                          "client_encoding", nullptr};
    const char* values[] = {timeout.c_str(), "1", "10", "5", "3", "15000", settings_.applicationName.c_str(),
                            dbname.c_str(), "UTF8", nullptr};
    conn_ = pq->connectStartParams(keys, values, 1);
    if (!conn_ || pq->status(conn_) == CONNECTION_BAD) {
        error = conn_ ? trimmed(pq->errorMessage(conn_)) : "out of memory";
        close();
        return false;
    }
    return true;
}

// Reconnects first when the connection is gone. Parameters go with their type, length and format,
// and results come back in binary.
bool PgSession::exec(const std::string& sql, const std::vector<PgParam>& params, PgResult* result,
                     std::string& error, std::string* sqlState)
{
    if (sqlState)
        sqlState->clear();
    if (!connected() && !connect(error))
        return false;
    const LibPq* pq = libpq();
    std::vector<unsigned> types;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const PgParam& p : params) {
        types.push_back(p.type);
        values.push_back(p.null ? nullptr : p.bytes.data());
        lengths.push_back(static_cast<int>(p.bytes.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    auto broken = [&](std::string why) {
        error = std::move(why);
        close();
        return false;
    };
    if (!pq->sendQueryParams(conn_, sql.c_str(), static_cast<int>(params.size()), types.data(), values.data(),
                             lengths.data(), formats.data(), 1))
        return broken(trimmed(pq->errorMessage(conn_)));
    // The server's own statement timeout gets one second's head start, so it normally reports
    // first; this deadline catches a server that has gone silent.
    const int64_t deadline = nowMs() + settings_.statementTimeoutMs + 1000;
    for (;;) {
        // Input is consumed while the query is still being flushed, so the server's replies cannot
        // stall the send.
        const int flushed = pq->flush(conn_);
        if (flushed == 0)
            break;
        if (flushed < 0)
            return broken(trimmed(pq->errorMessage(conn_)));
        std::string why;
        if (!wait(true, deadline, why))
            return broken(why);
        if (!pq->consumeInput(conn_))
            return broken(trimmed(pq->errorMessage(conn_)));
    }
    PgResult last;
    bool failed = false;
    // Drains every result: the first failure's message and SQLSTATE are kept, and the last result
    // is the one returned.
    for (;;) {
        while (pq->isBusy(conn_)) {
            std::string why;
            if (!wait(false, deadline, why))
                return broken(why);
            if (!pq->consumeInput(conn_))
                return broken(trimmed(pq->errorMessage(conn_)));
        }
        pg_result* r = pq->getResult(conn_);
        if (!r)
            break;
        const ExecStatusType status = pq->resultStatus(r);
        if (!failed && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            failed = true;
            error = trimmed(pq->resultErrorMessage(r));
            if (sqlState) {
                const char* code = pq->resultErrorField(r, PG_DIAG_SQLSTATE);
                *sqlState = code ? code : "";
            }
        }
        last = PgResult(r);
    }
    // A connection that died during the statement is closed and reported, preferring the
    // statement's own error.
    if (!connected())
        return broken(failed ? error : trimmed(pq->errorMessage(conn_)));
    if (failed)
        return false;
    if (result)
        *result = std::move(last);
    return true;
}

// Retried once on a fresh connection only if the connection dropped; a failure on a live
// connection is returned as it is.
bool PgSession::beginTransaction(std::string& error, const std::string& begin)
{
    if (exec(begin, error))
        return true;
    if (connected())
        return false;
    return connect(error) && exec(begin, error);
}

// Same single retry as beginTransaction: only after the connection itself was lost.
bool PgSession::read(const std::string& sql, const std::vector<PgParam>& params, PgResult& result, std::string& error)
{
    if (exec(sql, params, &result, error))
        return true;
    if (connected())
        return false;
    return connect(error) && exec(sql, params, &result, error);
}

// Rolls back only inside a transaction on a live connection; its own error is dropped.
void PgSession::rollback()
{
    if (connected() && inTransaction()) {
        std::string ignored;
        exec("ROLLBACK", ignored);
    }
}
