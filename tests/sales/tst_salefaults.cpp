// A sale meeting a failing disk: every call of the day-file append, and every file call of the
// table store during the sale, fails in turn. The stock only ever drops together with a stored
// line and a success message; any failure is reported and leaves the stock as it was.
// Also: deleting a day waits for an append of another running copy instead of being undone by it.
#include "SalesFixture.h"
#include "SalesOutbound.h"
#include "SalesRecords.h"
#include "StoreFaultInjector.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <thread>
#include <sys/stat.h>

using faults::Fault;
using faults::FaultScope;

namespace {

const QByteArray earlierLine = salesLine(g("老客户"), g("测试商品 - K002"), g("125 元"), "2", g("250 元"));

enum class DayCall { Open, Read, Write, Fsync, Rename };

const char* dayCallName(DayCall c)
{
    switch (c) {
    case DayCall::Open: return "open";
    case DayCall::Read: return "read";
    case DayCall::Write: return "write";
    case DayCall::Fsync: return "fsync";
    case DayCall::Rename: return "rename";
    }
    return "?";
}

// The n-th call of the append fails with `err`; with `half`, a write first stores half its bytes.
struct DayFaults {
    std::vector<DayCall> calls;
    int target = 0;
    int err = EIO;
    bool half = false;

    bool hit(DayCall c)
    {
        calls.push_back(c);
        return int(calls.size()) == target;
    }

    DayFileIo io()
    {
        const DayFileIo real = DayFileIo::system();
        DayFileIo out;
        out.open = [this, real](const char* path, int flags, mode_t mode) {
            if (hit(DayCall::Open)) {
                errno = err;
                return -1;
            }
            return real.open(path, flags, mode);
        };
        out.read = [this, real](int fd, void* buffer, size_t size) -> ssize_t {
            if (hit(DayCall::Read)) {
                errno = err;
                return -1;
            }
            return real.read(fd, buffer, size);
        };
        out.write = [this, real](int fd, const void* data, size_t size) -> ssize_t {
            if (hit(DayCall::Write)) {
                if (half && size >= 2)
                    return real.write(fd, data, size / 2);
                errno = err;
                return -1;
            }
            if (half && target > 0 && int(calls.size()) == target + 1) {
                errno = err; // the rest after the half transfer
                return -1;
            }
            return real.write(fd, data, size);
        };
        out.fsync = [this, real](int fd) {
            if (hit(DayCall::Fsync)) {
                errno = err;
                return -1;
            }
            return real.fsync(fd);
        };
        out.rename = [this, real](const char* from, const char* to) {
            if (hit(DayCall::Rename)) {
                errno = err;
                return -1;
            }
            return real.rename(from, to);
        };
        return out;
    }
};

struct SaleResult {
    bool closes = false;
    QString box;
    QByteArray day;
    int stockK001 = 0;
    std::string otherRecords; // the table bytes of every slot but K001's
    QStringList files;
};

std::string tableBytesBut(const QString& tablePath, int slot)
{
    QFile file(tablePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray all = file.readAll();
    const int start = 548 + 92 * slot;
    if (all.size() >= start + 92)
        all.remove(start, 92);
    return all.toStdString();
}

// Sells 3 of K001 (stock 100) on a day that already holds one sale.
template <typename Run>
SaleResult sell(const Run& run)
{
    SaleResult r;
    SalesFixture f;
    if (!f.open())
        return r;
    QFile day(f.dayPath);
    if (!day.open(QIODevice::WriteOnly) || day.write(earlierLine) != earlierLine.size())
        return r;
    day.close();
    f.list.selectRow(0);
    r.closes = run(f);
    r.box = f.lastBox();
    r.day = f.dayBytes();
    r.stockK001 = f.stockOf("K001");
    r.otherRecords = tableBytesBut(f.tablePath, 0);
    r.files = QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden);
    return r;
}

bool confirmThree(SalesFixture& f, SalesDayFile& dayFile)
{
    SalesOutbound sale(f.store, f.list, dayFile, f.dialogs);
    sale.PrefillSale();
    sale.setQuantityText("3");
    return sale.ConfirmSale();
}

const QByteArray newLine = salesLine(g("零售客户"), g("测试商品 - K001"), g("25 元"), "3", g("75 元"));
const QStringList filesAfter{QStringLiteral("2016-05-01.jl"), QStringLiteral("商品数据库.edb")};

// True while some process waits for a flock on the run directory `dir`. Where /proc/locks shows
// other inode numbers than stat (some overlay file systems), any waiting flock counts.
bool someoneWaitsForDirectoryLock(const QString& dir)
{
    struct stat st{};
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0)
        return false;
    std::ifstream locks("/proc/locks");
    std::string line;
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    bool holderSeen = false, waiter = false, anyWaiter = false;
    while (std::getline(locks, line)) {
        if (line.find("FLOCK") == std::string::npos)
            continue;
        const bool waiting = line.find("->") != std::string::npos;
        const bool ours = (line + ' ').find(inode) != std::string::npos;
        holderSeen = holderSeen || (ours && !waiting);
        waiter = waiter || (ours && waiting);
        anyWaiter = anyWaiter || waiting;
    }
    return waiter || (!holderSeen && anyWaiter);
}

} // namespace

class TestSaleFaults : public QObject {
    Q_OBJECT

private slots:
    void everyDayFileCallFails_data()
    {
        QTest::addColumn<int>("err");
        QTest::addColumn<bool>("half");
        QTest::newRow("EIO") << EIO << false;
        QTest::newRow("ENOSPC") << ENOSPC << false;
        QTest::newRow("half a write, then ENOSPC") << ENOSPC << true;
    }
    void everyDayFileCallFails()
    {
        QFETCH(int, err);
        QFETCH(bool, half);
        DayFaults counting;
        const SaleResult clean = sell([&](SalesFixture& f) {
            SalesDayFile dayFile(f.dir.path().toStdString(), f.clock, counting.io());
            return confirmThree(f, dayFile);
        });
        QVERIFY(clean.closes);
        QCOMPARE(clean.box, QStringLiteral("出库成功！"));
        QCOMPARE(clean.day, earlierLine + "\r\n" + newLine);
        QCOMPARE(clean.stockK001, 97);
        QCOMPARE(clean.files, filesAfter);

        int refused = 0, recorded = 0;
        for (int n = 1; n <= int(counting.calls.size()); ++n) {
            const DayCall call = counting.calls[size_t(n - 1)];
            if (half && call != DayCall::Write)
                continue;
            DayFaults faults;
            faults.target = n;
            faults.err = err;
            faults.half = half;
            const SaleResult r = sell([&](SalesFixture& f) {
                SalesDayFile dayFile(f.dir.path().toStdString(), f.clock, faults.io());
                return confirmThree(f, dayFile);
            });
            const QByteArray where = "call " + QByteArray::number(n) + " (" + dayCallName(call) + ")";
            QCOMPARE(r.otherRecords, clean.otherRecords);
            QCOMPARE(r.files, filesAfter); // no temporary file left behind
            if (r.box == QStringLiteral("出库成功！")) {
                ++recorded; // only the directory sync after the rename may fail unnoticed
                QVERIFY2(r.closes, where.constData());
                QVERIFY2(r.day == clean.day, where.constData());
                QVERIFY2(r.stockK001 == 97, where.constData());
                continue;
            }
            ++refused;
            QVERIFY2(!r.closes, where.constData());
            QVERIFY2(r.box == QStringLiteral("销售记录保存失败，库存未扣减，请检查磁盘后重试！"), where.constData());
            QVERIFY2(r.day == earlierLine, where.constData());
            QVERIFY2(r.stockK001 == 100, where.constData());
        }
        QVERIFY(refused > 0);
        qInfo("day file: %d calls, %d faults refused the sale, %d after the line was in place",
              int(counting.calls.size()), refused, recorded);
    }

    // The store's file calls during the sale (lookup, stock read, stock write, list reload).
    void everyStoreCallFails()
    {
        std::vector<faults::Call> calls;
        const SaleResult clean = sell([&](SalesFixture& f) {
            FaultScope scope;
            const bool closes = confirmThree(f, f.dayFile);
            calls = scope.calls();
            return closes;
        });
        QCOMPARE(clean.box, QStringLiteral("出库成功！"));
        QCOMPARE(clean.stockK001, 97);

        int scenarios = 0, refusedBeforeLine = 0, lineWithoutStock = 0, completed = 0;
        for (int n = 1; n <= int(calls.size()); ++n) {
            for (Fault fault : faults::faultsFor(calls[size_t(n - 1)])) {
                ++scenarios;
                const SaleResult r = sell([&](SalesFixture& f) {
                    FaultScope scope(n, fault);
                    return confirmThree(f, f.dayFile);
                });
                const QByteArray where = "call " + QByteArray::number(n) + ": " + faults::name(fault);
                QVERIFY2(r.otherRecords == clean.otherRecords, where.constData());
                if (r.stockK001 == 97) {
                    ++completed; // a fault in the list reload, or a transfer the store finished
                    QVERIFY2(r.box == QStringLiteral("出库成功！"), where.constData());
                    QVERIFY2(r.day == clean.day, where.constData());
                    continue;
                }
                QVERIFY2(r.stockK001 == 100, where.constData());
                QVERIFY2(r.box != QStringLiteral("出库成功！") && !r.box.isEmpty(), where.constData());
                if (r.day == earlierLine) {
                    ++refusedBeforeLine;
                    QVERIFY2(!r.closes, where.constData());
                } else {
                    ++lineWithoutStock; // reported with the store's text; the line stays
                    QVERIFY2(r.day == clean.day, where.constData());
                    QVERIFY2(r.closes, where.constData());
                }
            }
        }
        QVERIFY(refusedBeforeLine > 0 && lineWithoutStock > 0);
        qInfo("store during a sale: %d calls, %d faults: %d refused before the line, %d line kept and stock "
              "untouched, %d sold (fault in the reload or healed)",
              int(calls.size()), scenarios, refusedBeforeLine, lineWithoutStock, completed);
    }

    // Another copy is in the middle of an append (it holds the directory lock) when the day is
    // deleted: the deletion waits and happens afterwards, instead of being undone by the rename.
    void deleteWaitsForAnAppendInProgress()
    {
        SalesFixture f;
        QVERIFY(f.open());
        QFile day(f.dayPath);
        QVERIFY(day.open(QIODevice::WriteOnly));
        QCOMPARE(day.write(earlierLine), earlierLine.size());
        day.close();

        FakeDialogs dialogs;
        SalesRecords records(f.dir.path().toStdString(), dialogs);
        records.Open();
        QCOMPARE(records.selectedDay(), std::string("2016-05-01.jl"));

        std::atomic<bool> deleted{false};
        std::thread deleter;
        bool waited = false;
        DayFileIo io = DayFileIo::system();
        const auto rename = io.rename;
        io.rename = [&](const char* from, const char* to) {
            // The old day has been read and the new one written; now the user deletes the day.
            deleter = std::thread([&] {
                records.DeleteDay();
                deleted = true;
            });
            QElapsedTimer guard; // against a hang only; the outcome is checked below
            guard.start();
            while (!deleted && !(waited = someoneWaitsForDirectoryLock(f.dir.path())) && guard.elapsed() < 20000)
                std::this_thread::yield();
            return rename(from, to);
        };
        SalesDayFile appender(f.dir.path().toStdString(), f.clock, io);
        QVERIFY(appender.AppendSalesLine(gbk("零售客户"), "x", "1", "1", "1"));
        deleter.join();
        QVERIFY(waited);
        QVERIFY(!QFile::exists(f.dayPath)); // deleted after the append, not brought back by it
        QVERIFY(records.dayFiles().empty());
    }
};

QTEST_GUILESS_MAIN(TestSaleFaults)
#include "tst_salefaults.moc"
