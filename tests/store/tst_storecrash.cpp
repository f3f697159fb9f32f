// A process appending records is killed (SIGKILL) at a random instant, again and again. Each time
// the table must open, hold every record whose append was acknowledged, intact and in order,
// and at most the one record whose acknowledgement the kill prevented.
#include "KillAtRandom.h"
#include "RecordStore.h"
#include "Resources.h"
#include "StoreFixtures.h"
#include "WorkerRecords.h"

#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace fixtures;
using namespace workload;

class TestStoreCrash : public QObject {
    Q_OBJECT

private slots:
    void killedWhileAppending();
};

// Runs 200 kill rounds through killAtRandom with a 30000-microsecond bound. Each round starts a
// fresh appending worker, and checkRound then examines what the kill left behind.
void TestStoreCrash::killedWhileAppending()
{
    constexpr int kKills = 200;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string table = seedTable(dir);
    int unacknowledgedKept = 0, surplusCut = 0;
    KillStats stats;
    // Each round rewrites the seed file first, so every round begins with the four seed records
    // and next id 20, whatever the previous round left.
    const auto startRound = [&](int, std::vector<std::string>& worker) {
        QVERIFY(writeBytes(QString::fromStdString(table), ProductSeedFile()));
        worker = {ORVANTO_STOREWORKER, "append", table, "1", "100000000"};
    };
    // Reads the raw bytes before opening. A file longer than its count allows means a slot was
    // written but not yet counted, and the opening must cut it off.
    const auto checkRound = [&](int round, int acks) {
        const std::string before = readBytes(QString::fromStdString(table));
        const int32_t countBefore = i32At(before, 16);
        if (before.size() > kDataStart + kRecordLength * size_t(countBefore))
            ++surplusCut; // killed between writing the slot and counting it
        RecordStore store;
        QVERIFY(store.OpenTable(table, ""));
        const std::string bytes = readBytes(QString::fromStdString(table));
        const int32_t count = i32At(bytes, 16);
        // After the opening, the file holds exactly the counted slots.
        QCOMPARE(bytes.size(), kDataStart + kRecordLength * size_t(count));
        // The seed holds four records, so count minus 4 is what the worker appended.
        const int appended = count - 4;
        // One record beyond the acknowledged ones is allowed: its append completed but the kill
        // came before the acknowledgement.
        QVERIFY2(appended == acks || appended == acks + 1,
                 qPrintable(QString("round %1: %2 acknowledged, %3 in the file").arg(round).arg(acks).arg(appended)));
        unacknowledgedKept += appended - acks;
        // Each append takes one id from 20 upward, so 3 appended records leave next id 23.
        QCOMPARE(i32At(bytes, 20), 20 + appended);
        // Bytes 16 to 24 (count and next id) are skipped because they change. The rest of the
        // header, the catalogue and the four seed slots must equal the seed.
        QCOMPARE(bytes.substr(0, 16), ProductSeedFile().substr(0, 16));
        QCOMPARE(bytes.substr(24, slotAt(0) - 24), ProductSeedFile().substr(24, slotAt(0) - 24));
        QCOMPARE(bytes.substr(slotAt(0), 4 * kRecordLength), ProductSeedFile().substr(slotAt(0)));
        for (int i = 0; i < appended; ++i) {
            const char* slot = bytes.data() + slotAt(4 + i);
            Content c;
            // Appended record i sits in slot 4+i with id 20+i: in order, intact, and with nothing
            // skipped.
            QVERIFY2(i32(slot) == 20 + i && parseSlot(slot, c) && c.name == recordName(1, i) && c.stock == 0,
                     qPrintable(QString("round %1: slot %2").arg(round).arg(4 + i)));
        }
    };
    killAtRandom(kKills, std::chrono::microseconds(30000), startRound, checkRound, stats);
    // A QVERIFY inside the lambdas returns only from the lambda, so a failure is detected here and
    // the summary is skipped.
    if (QTest::currentTestFailed())
        return;
    qInfo("%d kills in %lld ms: %ld appends acknowledged and found; %d completed appends unacknowledged; "
          "%d kills between the slot and its count (cut on opening)",
          kKills, stats.elapsedMs, stats.acknowledged, unacknowledgedKept, surplusCut);
}

QTEST_GUILESS_MAIN(TestStoreCrash)
#include "tst_storecrash.moc"
