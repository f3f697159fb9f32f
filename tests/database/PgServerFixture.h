// A private PostgreSQL server for one test run: initdb (trust, no password) and pg_ctl from the
// Debian server package in a temporary directory, listening only on a Unix socket there, run as
// the postgres user when the tests run as root. Stopped when the object goes, also after a failure.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

class PgServerFixture {
public:
    PgServerFixture();
    ~PgServerFixture();

    // Where initdb and pg_ctl live; ORVANTO_PG_BIN overrides /usr/lib/postgresql/15/bin.
    static QString binDirectory();
    static bool available(); // the server binaries are installed

    // initdb and start; false with the reason in error().
    bool start();
    // Starts the same data directory again after stop().
    bool restart();
    void stop();
    // Freezes or thaws every process of the server (SIGSTOP / SIGCONT), for hang tests.
    void freeze(bool frozen);

    // A new empty database; gives its connection string.
    std::string createDatabase(const std::string& name);
    std::string connectionString(const std::string& database) const;
    const QString& error() const { return error_; }

private:
    bool run(const QString& program, const QStringList& arguments);
    std::unique_ptr<QTemporaryDir> dir_;
    QString data_;
    QString socket_;
    bool running_ = false;
    QString error_;
};
