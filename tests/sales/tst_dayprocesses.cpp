// Day files shared by running copies: two processes appending to the same day lose no line, and
// a process killed (SIGKILL) at a random instant while appending never leaves a cut day file,
// only whole sales lines: every acknowledged one, plus at most the one it could not acknowledge.
#include "FakeClock.h"
#include "FakeDialogs.h"
#include "KillAtRandom.h"
#include "SalesDayFile.h"
#include "SalesRecords.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <map>
#include <optional>

namespace {

const std::string dayName = "2016-05-01.jl";

// The fields of the n-th line of worker w, as orvanto_dayworker writes them.
std::vector<std::string> workerLine(int w, int n)
{
    const std::string s = std::to_string(n);
    return {"w" + std::to_string(w), "p" + s, "1.5", s, "a" + std::to_string(w) + "-" + s};
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDayProcesses : public QObject {
    Q_OBJECT

private slots:
    void twoProcessesAppendToOneDay()
    {
        constexpr int kLines = 150;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QElapsedTimer timer;
        timer.start();
        ChildProcess a({ORVANTO_DAYWORKER, dir.path().toStdString(), "0", std::to_string(kLines)});
        ChildProcess b({ORVANTO_DAYWORKER, dir.path().toStdString(), "1", std::to_string(kLines)});
        QVERIFY(a.started() && b.started());
        int acks[2] = {0, 0};
        ChildProcess* children[2] = {&a, &b};
        for (int w = 0; w < 2; ++w) {
            std::string line;
            while (children[w]->readLine(line))
                acks[w] += line != "ready";
            QVERIFY(exitedCleanly(children[w]->wait()));
        }
        QCOMPARE(acks[0], kLines);
        QCOMPARE(acks[1], kLines);

        // Well-formed: whole lines, one empty line between two sales, and each worker's own
        // lines in its order.
        const QByteArray bytes = fileBytes(dir.filePath(QString::fromStdString(dayName)));
        QVERIFY(bytes.endsWith("qwerdesfd\r\n"));
        QVERIFY(!bytes.contains("\r\n\r\n\r\n"));
        const auto lines = ReadSalesDay(dir.filePath(QString::fromStdString(dayName)).toStdString());
        QCOMPARE(int(lines.size()), 2 * kLines);
        QCOMPARE(bytes.count("\r\n"), 2 * (2 * kLines) - 1);
        int next[2] = {0, 0};
        for (const auto& line : lines) {
            const int w = line.at(0) == "w0" ? 0 : 1;
            QCOMPARE(line, workerLine(w, next[w]));
            ++next[w];
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QString::fromStdString(dayName)});
        qInfo("2 processes x %d sales lines on one day in %lld ms: all %d present once, in order",
              kLines, timer.elapsed(), 2 * kLines);
    }

    void killedWhileAppending()
    {
        constexpr int kKills = 200;
        int unacknowledgedKept = 0, temporaryLeft = 0;
        std::optional<QTemporaryDir> dir; // a fresh one each round
        KillStats stats;
        const auto startRound = [&](int, std::vector<std::string>& worker) {
            dir.emplace();
            QVERIFY(dir->isValid());
            worker = {ORVANTO_DAYWORKER, dir->path().toStdString(), "0", "1000000"};
        };
        const auto checkRound = [&](int round, int acks) {
            const QString path = dir->filePath(QString::fromStdString(dayName));
            const auto lines = ReadSalesDay(path.toStdString());
            QVERIFY2(int(lines.size()) == acks || int(lines.size()) == acks + 1,
                     qPrintable(QString("round %1: %2 acknowledged, %3 stored").arg(round).arg(acks).arg(lines.size())));
            unacknowledgedKept += int(lines.size()) - acks;
            for (int i = 0; i < int(lines.size()); ++i)
                QCOMPARE(lines[size_t(i)], workerLine(0, i));
            const QByteArray bytes = fileBytes(path);
            QVERIFY(bytes.isEmpty() || bytes.endsWith("qwerdesfd\r\n")); // never cut
            QCOMPARE(bytes.count("\r\n"), lines.empty() ? 0 : 2 * int(lines.size()) - 1);

            // A temporary file of the killed append may stay behind; the day list never shows it,
            // and the next append removes it.
            temporaryLeft += int(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden).size()) - (bytes.isEmpty() ? 0 : 1);
            FakeDialogs dialogs;
            SalesRecords records(dir->path().toStdString(), dialogs);
            records.Open();
            QCOMPARE(records.dayFiles(), lines.empty() ? std::vector<std::string>{} : std::vector<std::string>{dayName});

            const QStringList others{QStringLiteral(".2016-05-01.jl.bak"), QStringLiteral("2016-05-01.jl.7.tmp")};
            for (const QString& name : others) {
                QFile other(dir->filePath(name));
                QVERIFY(other.open(QIODevice::WriteOnly));
            }
            FakeClock clock;
            SalesDayFile next(dir->path().toStdString(), clock);
            const std::vector<std::string> last = workerLine(0, int(lines.size()));
            QVERIFY(next.AppendSalesLine(last[0], last[1], last[2], last[3], last[4]));
            const auto grown = ReadSalesDay(path.toStdString());
            QCOMPARE(grown.size(), lines.size() + 1);
            QCOMPARE(grown.back(), last);
            QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{others[0], QString::fromStdString(dayName), others[1]}));
        };
        killAtRandom(kKills, std::chrono::microseconds(30000), startRound, checkRound, stats);
        if (QTest::currentTestFailed())
            return;
        qInfo("%d kills in %lld ms: %ld sales lines acknowledged and found; %d stored but unacknowledged; "
              "%d temporary files left by kills, each removed by the next append",
              kKills, stats.elapsedMs, stats.acknowledged, unacknowledgedKept, temporaryLeft);
    }
};

QTEST_GUILESS_MAIN(TestDayProcesses)
#include "tst_dayprocesses.moc"
