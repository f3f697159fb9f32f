// The directory is handed to the postgres user (the server refuses to run as root); fsync is off
// because a test server's data need not survive a power cut.
#include "PgServerFixture.h"

#include "PgSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace {

// Root is judged by the effective user id; when it is 0, start() hands the directory to the
// postgres account and run() goes through runuser, because the server will not run as root.
bool runningAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

PgServerFixture::PgServerFixture() = default;

PgServerFixture::~PgServerFixture()
{
    stop();
}

// An unset variable and one set to an empty value both give the default directory.
QString PgServerFixture::binDirectory()
{
    const QByteArray own = qgetenv("ORVANTO_PG_BIN");
    return own.isEmpty() ? QStringLiteral("/usr/lib/postgresql/15/bin") : QString::fromLocal8Bit(own);
}

bool PgServerFixture::available()
{
    // Both binaries must be executable, and under root a postgres account must also exist, since
    // run() and start() switch to it; without that account the fixture counts as unavailable.
    return QFileInfo(binDirectory() + "/initdb").isExecutable() && QFileInfo(binDirectory() + "/pg_ctl").isExecutable()
        && (!runningAsRoot() || ::getpwnam("postgres") != nullptr);
}

bool PgServerFixture::run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    // Merged channels put stdout and stderr in one stream, so error_ carries the program's whole
    // output after its name.
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (runningAsRoot())
        p.start(QStringLiteral("runuser"), QStringList{"-u", "postgres", "--", binDirectory() + "/" + program} + arguments);
    else
        p.start(binDirectory() + "/" + program, arguments);
    // Failure means not finished within 120 seconds, a crash, or a non-zero exit code.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = program + ": " + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

bool PgServerFixture::start()
{
    // A new directory for every start(); the XXXXXX part is filled in by QTemporaryDir, and the
    // directory is removed along with the object.
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/orvanto-pg-XXXXXX");
    if (!dir_->isValid()) {
        error_ = "no temporary directory";
        return false;
    }
    data_ = dir_->path() + "/data";
    // The socket lives in the directory itself; connectionString() passes this path as host, which
    // libpq reads as a socket directory.
    socket_ = dir_->path();
    if (runningAsRoot()) {
        const passwd* pg = ::getpwnam("postgres");
        if (!pg || ::chown(QFile::encodeName(dir_->path()).constData(), pg->pw_uid, pg->pw_gid) != 0) {
            error_ = "cannot hand the directory to postgres";
            return false;
        }
    }
    // 0755: the owner has full rights and everyone else may read and enter, so the test process
    // can reach the socket even when postgres owns the directory.
    QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // The superuser orvanto with trust authentication matches the user= part of
    // connectionString(), so no password is needed.
    if (!run("initdb", {"-D", data_, "--auth=trust", "-U", "orvanto", "-E", "UTF8", "--locale=C", "--no-sync"}))
        return false;
    QFile conf(data_ + "/postgresql.conf");
    if (!conf.open(QIODevice::Append))
        return false;
    // These lines go after initdb's defaults and win over them, since a later setting in
    // postgresql.conf overrides an earlier one; an empty listen_addresses turns TCP off.
    conf.write(QString("\nlisten_addresses = ''\nunix_socket_directories = '%1'\nfsync = off\n"
                       "full_page_writes = off\nmax_connections = 40\n")
                   .arg(socket_)
                   .toUtf8());
    conf.close();
    // restart() also does the first start.
    if (!restart())
        return false;
    // Should this process die without its destructor (a crash in a test), a watcher stops the
    // server and removes the directory, so no server outlives the run.
    const QString prefix = runningAsRoot() ? "runuser -u postgres -- " : "";
    // The first arg() fills %1 with this process id and the second fills %2 to %5 in order; kill
    // -0 polls every second until the process is gone.
    QProcess::startDetached(QStringLiteral("sh"),
                            {"-c", QString("while kill -0 %1 2>/dev/null; do sleep 1; done; "
                                           "%2'%3/pg_ctl' -D '%4' -m immediate -w stop >/dev/null 2>&1; rm -rf '%5'")
                                       .arg(QCoreApplication::applicationPid())
                                       .arg(prefix, binDirectory(), data_, dir_->path())});
    return true;
}

bool PgServerFixture::restart()
{
    // -w waits until the server accepts connections, at most 60 seconds; running_ records only a
    // successful start.
    running_ = run("pg_ctl", {"-D", data_, "-l", dir_->path() + "/server.log", "-w", "-t", "60", "start"});
    return running_;
}

void PgServerFixture::stop()
{
    // Nothing to do after a failed start or a second stop, so the destructor after cleanupTestCase
    // is harmless.
    if (!running_)
        return;
    // A stopped postmaster would not act on the shutdown until continued, and pg_ctl -w would wait
    // for it, so the server is thawed first.
    freeze(false);
    run("pg_ctl", {"-D", data_, "-m", "immediate", "-w", "stop"});
    running_ = false;
}

void PgServerFixture::freeze(bool frozen)
{
    QFile pidFile(data_ + "/postmaster.pid");
    if (!pidFile.open(QIODevice::ReadOnly))
        return;
    // The first line of postmaster.pid is the postmaster's pid; a missing file or a bad number
    // means there is nothing to signal.
    const pid_t postmaster = pidFile.readLine().trimmed().toInt();
    if (postmaster <= 0)
        return;
    // The postmaster and its children (one backend per connection).
    QList<pid_t> pids{postmaster};
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // /proc/<pid>/stat reads "pid (comm) state ppid ..."; the command may hold spaces or ')',
        // so the split starts two bytes after the last ')'. For "123 (postgres) S 100 ..." the
        // fields are "S", "100", ..., so fields[1] is the parent.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == postmaster)
            pids.append(pid);
    }
    for (pid_t pid : pids)
        ::kill(pid, frozen ? SIGSTOP : SIGCONT);
}

std::string PgServerFixture::connectionString(const std::string& database) const
{
    // The host is the socket directory, and the user is the superuser initdb created.
    return "host=" + socket_.toStdString() + " user=orvanto dbname=" + database;
}

std::string PgServerFixture::createDatabase(const std::string& name)
{
    // Connects to the postgres maintenance database; the name goes into the statement as written,
    // so it must be a plain identifier.
    PgSession admin(PgSettings{connectionString("postgres")});
    std::string error;
    if (!admin.exec("CREATE DATABASE " + name, error))
        error_ = QString::fromStdString(error);
    // The connection string is returned even when creation failed; only error_ shows the failure.
    return connectionString(name);
}
