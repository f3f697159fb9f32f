// Four processes change one table at once (appends, changes, deletions, purges, reads, lookups)
// and log every change the store acknowledged. Afterwards the file must hold exactly the logged
// state: each acknowledged record once, with its last acknowledged version and an intact checksum,
// ids strictly increasing and never given twice, and nothing for the next opening to repair.
#include "ErrorCodes.h"
#include "RecordStore.h"
#include "StoreFixtures.h"
#include "WorkerRecords.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <set>

using namespace fixtures;
using namespace workload;

namespace {

constexpr int kWorkers = 4;
constexpr int kOperations = 1000;

struct Expected {
    int32_t bookmark = 0; // 0 when the worker could not confirm it
    int version = 0;
    bool deleted = false;
};

} // namespace

class TestSharing : public QObject {
    Q_OBJECT

private slots:
    void fourProcessesOnOneTable_data();
    void fourProcessesOnOneTable();
    void currentRecordTakenOverByPurge_data();
    void currentRecordTakenOverByPurge();
    void simultaneousSalesLoseNoDecrement();
};

// Two copies selling the same product at once: each sale reads the stock and writes it back
// lowered, holding the record between the two, so every acknowledged sale shows in the stock.
void TestSharing::simultaneousSalesLoseNoDecrement()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string table = seedTable(dir);
    constexpr int kSales = 20000; // enough that the two copies overlap for most of their run

    std::vector<std::unique_ptr<QProcess>> sellers;
    for (int w = 0; w < 2; ++w) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QStringLiteral(ORVANTO_STOREWORKER),
                 {QStringLiteral("sell"), QString::fromStdString(table), QStringLiteral("16"), QString::number(kSales)});
        sellers.push_back(std::move(p));
    }
    int sold = 0;
    for (auto& p : sellers) {
        QVERIFY(p->waitForFinished(50000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        bool ok = false;
        sold += p->readAllStandardOutput().trimmed().toInt(&ok);
        QVERIFY(ok);
    }
    QVERIFY(sold > 0);

    RecordStore store;
    QVERIFY(store.OpenTable(table, ""));
    QVERIFY(store.GoToBookmark(16));
    QCOMPARE(store.ReadField(5).integer, int64_t(100 - sold));
}

// Step by step, what the workers above hit by chance: this copy has moved to a record, another
// copy deletes an earlier record and purges, and the record that slid into the slot must not be
// changed in its place.
void TestSharing::currentRecordTakenOverByPurge_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("change");
    for (const char* move : {"GoToBookmark", "GoToRecord", "AddRecord"})
        for (const char* change : {"ModifyRecord", "DeleteRecord"})
            QTest::addRow("%s, then %s", move, change) << QString(move) << QString(change);
}

void TestSharing::currentRecordTakenOverByPurge()
{
    QFETCH(QString, move);
    QFETCH(QString, change);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string table = seedTable(dir);
    RecordStore mine, other;
    QVERIFY(mine.OpenTable(table, ""));
    QVERIFY(other.OpenTable(table, ""));
    QVERIFY(other.AddRecord(values(make(9, 0, 0)))); // bookmark 20, slot 5
    QVERIFY(other.AddRecord(values(make(9, 1, 0)))); // bookmark 21, slot 6
    if (move == QLatin1String("GoToBookmark"))
        QVERIFY(mine.GoToBookmark(20));
    else if (move == QLatin1String("GoToRecord"))
        QVERIFY(mine.GoToRecord(5));
    else
        QVERIFY(mine.AddRecord(values(make(8, 0, 0)))); // bookmark 22, slot 7
    const int slot = mine.CurrentRecordIndex();
    const int32_t bookmark = mine.GetBookmark();

    QVERIFY(other.GoToBookmark(17));
    QVERIFY(other.DeleteRecord());
    QVERIFY(other.PurgeDeleted());
    QVERIFY(other.AddRecord(values(make(9, 2, 0)))); // refills the last slot
    const std::string before = readBytes(QString::fromStdString(table));
    QVERIFY(i32At(before, slotAt(slot)) != bookmark); // another record now lies in that slot

    const bool done = change == QLatin1String("ModifyRecord") ? mine.ModifyRecord(values(make(8, 5, 5)))
                                                              : mine.DeleteRecord();
    QVERIFY(!done);
    QCOMPARE(mine.LastErrorCode(), StoreError::NoCurrentRecord);
    QCOMPARE(readBytes(QString::fromStdString(table)), before);

    // Found again by its bookmark, the record itself can be changed.
    QVERIFY(mine.GoToBookmark(bookmark));
    QVERIFY(change == QLatin1String("ModifyRecord") ? mine.ModifyRecord(values(make(8, 5, 5))) : mine.DeleteRecord());
    const std::string after = readBytes(QString::fromStdString(table));
    QCOMPARE(after.substr(0, slotAt(slot - 1)), before.substr(0, slotAt(slot - 1)));
    QCOMPARE(std::abs(i32At(after, slotAt(slot - 1))), bookmark);
}

// Several rounds, each with its own seed (printed, so a failing round can be run again).
void TestSharing::fourProcessesOnOneTable_data()
{
    QTest::addColumn<quint32>("seed");
    const QByteArray fixed = qgetenv("ORVANTO_SHARING_SEED");
    for (int round = 1; round <= 5; ++round)
        QTest::addRow("round %d", round) << (fixed.isEmpty() ? QRandomGenerator::global()->generate() : fixed.toUInt());
}

void TestSharing::fourProcessesOnOneTable()
{
    QFETCH(quint32, seed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string table = seedTable(dir);

    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 0; w < kWorkers; ++w) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(ORVANTO_STOREWORKER),
                 {QStringLiteral("mix"), QString::fromStdString(table), QString::number(w), QString::number(kOperations),
                  QString::number(seed), dir.filePath(QStringLiteral("log%1").arg(w))});
        workers.push_back(std::move(p));
    }
    for (auto& p : workers) {
        QVERIFY(p->waitForFinished(50000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    const qint64 elapsed = timer.elapsed();

    // What the workers were told: record name -> expected state; totals of their counts.
    std::map<std::string, Expected> expected;
    std::map<std::string, long> totals;
    std::set<int32_t> bookmarks;
    long appends = 0;
    for (int w = 0; w < kWorkers; ++w) {
        QFile log(dir.filePath(QStringLiteral("log%1").arg(w)));
        QVERIFY(log.open(QIODevice::ReadOnly));
        bool summary = false;
        while (!log.atEnd()) {
            const QList<QByteArray> parts = log.readLine().trimmed().split(' ');
            const QByteArray kind = parts.value(0);
            if (kind == "S") {
                summary = true;
                for (int i = 1; i < parts.size(); ++i) {
                    const QList<QByteArray> kv = parts[i].split('=');
                    totals[kv.value(0).toStdString()] += kv.value(1).toLong();
                }
                continue;
            }
            if (kind == "X" || kind == "T")
                continue; // a missed lookup or a torn read: counted in the summary, checked below
            QVERIFY2(kind == "A" || kind == "M" || kind == "D", parts.join(' ').constData());
            const std::string name = recordName(w, parts.value(1).toInt());
            if (kind == "A") {
                ++appends;
                QVERIFY2(!expected.count(name), name.c_str());
                const int32_t b = parts.value(2).toInt();
                expected[name].bookmark = b;
                if (b > 0)
                    QVERIFY2(bookmarks.insert(b).second, "a bookmark given twice");
            } else {
                QVERIFY2(expected.count(name) && !expected[name].deleted, name.c_str());
                if (kind == "M")
                    expected[name].version = parts.value(2).toInt();
                else
                    expected[name].deleted = true;
            }
        }
        QVERIFY2(summary, "a worker did not finish its log");
    }

    // The file as the workers left it.
    const std::string bytes = readBytes(QString::fromStdString(table));
    const int32_t count = i32At(bytes, 16);
    const int32_t nextId = i32At(bytes, 20);
    QCOMPARE(bytes.size(), kDataStart + kRecordLength * size_t(count)); // nothing to repair
    QCOMPARE(long(nextId), 20 + appends); // every successful append took one id, none was given twice
    int64_t previous = 0;
    std::map<std::string, int> seen;
    int live = 0, marked = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* slot = bytes.data() + slotAt(i);
        const int32_t id = i32(slot);
        const int64_t magnitude = id < 0 ? -int64_t(id) : id;
        QVERIFY2(magnitude > previous && magnitude < nextId, qPrintable(QString("slot %1 id %2").arg(i).arg(id)));
        previous = magnitude;
        if (magnitude < 20)
            continue; // a seed record
        Content c;
        QVERIFY2(parseSlot(slot, c), qPrintable(QString("torn slot %1").arg(i)));
        const auto e = expected.find(c.name);
        QVERIFY2(e != expected.end(), c.name.c_str());
        ++seen[c.name];
        if (e->second.bookmark > 0)
            QVERIFY2(e->second.bookmark == magnitude, (c.name + ": another record at its bookmark").c_str());
        if (id < 0) {
            ++marked;
            QVERIFY2(e->second.deleted, (c.name + ": marked deleted, but nobody deleted it").c_str());
            continue;
        }
        ++live;
        QVERIFY2(!e->second.deleted, (c.name + ": deleted, but still live").c_str());
        QVERIFY2(c.stock == e->second.version,
                 (c.name + ": version " + std::to_string(c.stock) + ", acknowledged "
                  + std::to_string(e->second.version)).c_str());
    }
    for (const auto& [name, e] : expected) {
        QVERIFY2(seen[name] <= 1, (name + " stored twice").c_str());
        QVERIFY2(e.deleted || seen[name] == 1, (name + " lost").c_str());
    }
    QCOMPARE(totals["unexpected"], 0L);
    QCOMPARE(totals["tornRead"], 0L);
    QCOMPARE(totals["lookupMissed"], 0L);

    RecordStore after;
    QVERIFY(after.OpenTable(table, ""));
    QCOMPARE(readBytes(QString::fromStdString(table)), bytes);

    std::string figures;
    for (const auto& [k, v] : totals)
        figures += " " + k + "=" + std::to_string(v);
    qInfo("seed %u: %d processes x %d operations in %lld ms:%s; final %d live, %d marked, next id %d", seed, kWorkers,
          kOperations, elapsed, figures.c_str(), live, marked, nextId);
}

QTEST_GUILESS_MAIN(TestSharing)
#include "tst_sharing.moc"
