// A sale meeting a failing disk: every call of the day-file append, and every file call of the
// table store during the sale, fails in turn. The stock only ever drops together with a stored
// line and a success message; any failure is reported and leaves the stock as it was.
// Also: deleting a day waits for an append of another running copy instead of being undone by it,
// and a FIFO under a day's name (or a link to one) is refused without blocking anyone.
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
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <fcntl.h>
#include <fstream>
#include <thread>
#include <sys/stat.h>

using faults::CallKind;
using faults::Fault;
using faults::FaultScope;

namespace {

const QByteArray earlierLine = salesLine(g("老客户"), g("测试商品 - K002"), g("125 元"), "2", g("250 元"));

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

// Runs `step` on a thread; false when it is still blocked after a generous wait. Then it is
// released by opening the FIFO from this side, so a blocking regression fails instead of hanging.
template <typename Step>
bool finishesWithoutBlocking(const QString& fifo, const Step& step)
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread runner([&] {
        step();
        std::lock_guard lock(m);
        done = true;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    const bool inTime = cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; });
    while (!done) {
        lock.unlock();
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        lock.lock();
        cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; });
    }
    lock.unlock();
    runner.join();
    return inTime;
}

// The old day has been read and the new one written when the rename comes; at that moment the
// user deletes the day from another thread, and the rename waits until that deletion is blocked
// on the directory lock (or done).
struct DeleteAtRename {
    SalesRecords& records;
    QString directory;
    std::atomic<bool> deleted{false};
    bool waited = false;
    std::thread deleter;

    DeleteAtRename(SalesRecords& r, QString dir) : records(r), directory(std::move(dir)) { current() = this; }
    ~DeleteAtRename() { current() = nullptr; }

    static DeleteAtRename*& current()
    {
        static DeleteAtRename* instance = nullptr;
        return instance;
    }
    static int rename(const char* from, const char* to)
    {
        DeleteAtRename& d = *current();
        if (!d.deleter.joinable()) {
            d.deleter = std::thread([&d] {
                d.records.DeleteDay();
                d.deleted = true;
            });
            QElapsedTimer guard; // against a hang only; the outcome is checked by the test
            guard.start();
            while (!d.deleted && !(d.waited = someoneWaitsForDirectoryLock(d.directory)) && guard.elapsed() < 20000)
                std::this_thread::yield();
        }
        return ::rename(from, to);
    }
    static const FileCalls& calls()
    {
        static const FileCalls table{.rename = rename};
        return table;
    }
};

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
        const Fault fault = half ? Fault::HalfThenDiskFull : err == ENOSPC ? Fault::DiskFull : Fault::Eio;
        std::vector<faults::Call> calls; // the day file's and the store's, numbered together
        const SaleResult clean = sell([&](SalesFixture& f) {
            FaultScope scope;
            const bool closes = confirmThree(f, f.dayFile);
            calls = scope.calls();
            return closes;
        });
        QVERIFY(clean.closes);
        QCOMPARE(clean.box, QStringLiteral("出库成功！"));
        QCOMPARE(clean.day, earlierLine + "\r\n" + newLine);
        QCOMPARE(clean.stockK001, 97);
        QCOMPARE(clean.files, filesAfter);

        int dayCalls = 0, refused = 0, recorded = 0;
        for (int n = 1; n <= int(calls.size()); ++n) {
            const CallKind call = calls[size_t(n - 1)].kind;
            if (faults::isStoreCall(call))
                continue; // everyStoreCallFails
            ++dayCalls;
            if (half && call != CallKind::StreamWrite)
                continue;
            const SaleResult r = sell([&](SalesFixture& f) {
                FaultScope scope(n, fault);
                return confirmThree(f, f.dayFile);
            });
            const QByteArray where = "call " + QByteArray::number(n) + " (" + faults::name(call) + ")";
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
        qInfo("day file: %d calls, %d faults refused the sale, %d after the line was in place", dayCalls, refused,
              recorded);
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

    // Today's day file is a FIFO, or a link to one: the sale is refused with the usual message
    // and changes nothing, and the records window neither lists it nor blocks on it.
    void dayNamedFifo_data()
    {
        QTest::addColumn<bool>("viaLink");
        QTest::newRow("FIFO") << false;
        QTest::newRow("link to a FIFO") << true;
    }
    void dayNamedFifo()
    {
        QFETCH(bool, viaLink);
        SalesFixture f;
        QVERIFY(f.open());
        const QString fifo = viaLink ? f.dir.filePath(QStringLiteral("elsewhere")) : f.dayPath;
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        if (viaLink)
            QVERIFY(QFile::link(fifo, f.dayPath));
        QFile older(f.dir.filePath(QStringLiteral("2016-04-30.jl")));
        QVERIFY(older.open(QIODevice::WriteOnly) && older.write(earlierLine) == earlierLine.size());
        older.close();

        f.list.selectRow(0);
        bool closes = true;
        QVERIFY(finishesWithoutBlocking(fifo, [&] { closes = confirmThree(f, f.dayFile); }));
        QVERIFY(!closes);
        QCOMPARE(f.lastBox(), QStringLiteral("销售记录保存失败，库存未扣减，请检查磁盘后重试！"));
        QCOMPARE(f.stockOf("K001"), 100);
        QFileInfo day(f.dayPath);
        QVERIFY(viaLink ? day.isSymLink() : !day.isFile());

        FakeDialogs dialogs;
        SalesRecords records(f.dir.path().toStdString(), dialogs);
        QVERIFY(finishesWithoutBlocking(fifo, [&] { records.Open(); }));
        QCOMPARE(records.dayFiles(), std::vector<std::string>{"2016-04-30.jl"});
        QVERIFY(finishesWithoutBlocking(fifo, [&] { records.ShowDay("2016-05-01.jl"); }));
        QVERIFY(records.rows().empty());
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

        DeleteAtRename deletion(records, f.dir.path());
        bool appended = false;
        {
            const filecalls::Override injected(DeleteAtRename::calls()); // until the deleter has joined
            appended = f.dayFile.AppendSalesLine(gbk("零售客户"), "x", "1", "1", "1");
            if (deletion.deleter.joinable())
                deletion.deleter.join();
        }
        QVERIFY(appended);
        QVERIFY(deletion.waited);
        QVERIFY(!QFile::exists(f.dayPath)); // deleted after the append, not brought back by it
        QVERIFY(records.dayFiles().empty());
    }
};

QTEST_GUILESS_MAIN(TestSaleFaults)
#include "tst_salefaults.moc"
