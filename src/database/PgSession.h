// One libpq connection with hard time limits: connecting, and every statement, end within their
// limits whatever the server or the network does (the connection is dropped on a missed limit),
// so a dead server gives an error and never a frozen till. Blocking; one thread at a time.
// Parameters and results travel in binary, so GBK bytes pass untouched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

struct PgSettings {
    // A libpq connection string or URI ("host=shop dbname=orvanto"), or a service name from the
    // service file ("shop"). Passwords stay in libpq's own files (~/.pgpass, PGPASSFILE).
    std::string connection;
    int connectTimeoutSeconds = 5;
    int statementTimeoutMs = 10000; // the server's limit; ours is this plus a grace second
    std::string applicationName = "orvanto";
};

// One parameter with its type oid; binary except text.
struct PgParam {
    unsigned type = 0;
    std::string bytes;
    bool binary = true;
    bool null = false;

    static PgParam bytea(std::string b) { return {17, std::move(b), true}; }
    static PgParam text(std::string t) { return {25, std::move(t), false}; }
    static PgParam int8(int64_t v);
    static PgParam int4(int32_t v);
    static PgParam float4(float v);
    static PgParam nullOf(unsigned type) { return {type, {}, true, true}; }
};

class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* r) : r_(r) {}
    ~PgResult();
    PgResult(PgResult&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    PgResult& operator=(PgResult&& o) noexcept;

    int rows() const;
    bool isNull(int row, int column) const;
    std::string bytes(int row, int column) const;
    int64_t int8(int row, int column) const;
    int32_t int4(int row, int column) const;
    float float4(int row, int column) const;
    bool boolean(int row, int column) const;

private:
    const char* at(int row, int column) const;
    pg_result* r_ = nullptr;
};

class PgSession {
public:
    explicit PgSession(PgSettings settings);
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    const PgSettings& settings() const { return settings_; }
    // Connects unless connected; error is libpq's or ours, UTF-8.
    bool connect(std::string& error);
    bool connected() const;
    void close();
    // Runs one statement; binary results. A broken connection is closed so the next call
    // connects afresh. sqlState receives the server's code of a failure ("23505"), if any.
    bool exec(const std::string& sql, const std::vector<PgParam>& params, PgResult* result, std::string& error,
              std::string* sqlState = nullptr);
    bool exec(const std::string& sql, std::string& error) { return exec(sql, {}, nullptr, error); }
    bool inTransaction() const;
    // Runs begin (BEGIN or a variant); when the connection broke while idle, connects once more
    // and tries again: nothing of the transaction has been sent, so nothing happens twice.
    bool beginTransaction(std::string& error, const std::string& begin = "BEGIN");
    // A read alone, retried once on a connection that broke while idle, like beginTransaction.
    bool read(const std::string& sql, const std::vector<PgParam>& params, PgResult& result, std::string& error);
    // Rolls back an open transaction, if the connection is still there.
    void rollback();

    pg_conn* raw() const { return conn_; }
    // The first half of connect for callers that wait on the socket themselves: starts the
    // connection and leaves the rest to PQconnectPoll on raw(). False with error when it cannot start.
    bool startConnect(std::string& error);

private:
    bool wait(bool forWrite, int64_t deadlineMs, std::string& error);
    PgSettings settings_;
    pg_conn* conn_ = nullptr;
};

// The connection string with the till's own defaults: a bare name is a service name.
std::string PgConnectionString(const std::string& connection);
