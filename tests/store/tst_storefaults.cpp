// Disk faults under every record store operation: each file call of the operation in turn fails
// (EIO, ENOSPC, a transfer cut short), and afterwards the operation has reported the code for
// that call, no stored record outside the one being written has changed, and the table opens.
#include "Gbk.h"
#include "RecordStore.h"
#include "StoreFaultInjector.h"
#include "StoreFixtures.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <set>

using namespace fixtures;
using faults::Call;
using faults::CallKind;
using faults::Fault;
using faults::FaultScope;

namespace {

enum class Damage {
    None,        // the file is unchanged
    TargetSlot,  // only the target slot's bytes after its id, old or new or cut between them
    Append,      // bytes beyond the counted slots only; reopening restores the old file
    Purge,       // every record still there; the next purge finishes the job
    Repair,      // a reopening completes the repair
};

struct Op {
    const char* name;
    Damage damage;
    int readCode; // what a failed slot read gives
    std::function<bool(RecordStore&, std::string& value)> run;
};

struct Outcome {
    bool ok = false;
    int code = 0;
    std::string value;
    std::string bytes;
    int current = -1;
    std::vector<Call> calls;
    bool fired = false;
};

int32_t countIn(const std::string& bytes)
{
    return i32At(bytes, 16);
}

// Live slots within the counted ones: id -> slot bytes. `duplicates` counts repeated ids.
std::map<int32_t, std::string> liveRecords(const std::string& bytes, int* duplicates = nullptr)
{
    std::map<int32_t, std::string> out;
    const int32_t count = countIn(bytes);
    for (int32_t i = 0; i < count && slotAt(i) + kRecordLength <= bytes.size(); ++i) {
        const int32_t id = i32At(bytes, slotAt(i));
        if (id > 0 && !out.emplace(id, bytes.substr(slotAt(i), kRecordLength)).second && duplicates)
            ++*duplicates;
    }
    return out;
}

} // namespace

class TestStoreFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyCallOfEveryOperation_data();
    void everyCallOfEveryOperation();
    void cleanupTestCase();

private:
    // Runs `op` on a fresh copy of `base` (positioned on target_ unless it opens the table).
    Outcome runOnce(const Op& op, const std::string& base, int target, Fault fault);
    int expectedCode(const Op& op, const Call& call, Fault fault) const;

    QTemporaryDir dir_;
    std::string path_;
    std::string base_;     // about 3600 slots (three compaction chunks), every 7th marked deleted
    std::string damaged_;  // base_ whose count claims one slot more, with a cut slot after the last
    int32_t target_ = 0;   // bookmark of a live record in the second chunk
    int scenarios_ = 0;
    int refused_ = 0;
    int completed_ = 0;
};

void TestStoreFaults::initTestCase()
{
    QVERIFY(dir_.isValid());
    path_ = seedTable(dir_);
    RecordStore s;
    QVERIFY(s.OpenTable(path_, ""));
    for (int i = 0; i < 3596; ++i) {
        const std::string n = std::to_string(i);
        QVERIFY(s.AddRecord({FieldValue::text("P" + n), FieldValue::text("K" + n), FieldValue::floatValue(1.5f + i),
                             FieldValue::text(gbk("个")), FieldValue::intValue(i), FieldValue::text("r" + n)}));
    }
    const int count = s.RecordCount();
    for (int position = 4; position <= count; position += 7) {
        QVERIFY(s.GoToRecord(position));
        QVERIFY(s.DeleteRecord());
    }
    QVERIFY(s.GoToRecord(2502));
    target_ = s.GetBookmark();
    QVERIFY(s.ReadField(1).bytes.size() > 0);
    base_ = readBytes(QString::fromStdString(path_));
    QVERIFY(liveRecords(base_).count(target_) == 1);

    damaged_ = base_;
    putI32(damaged_, 16, countIn(base_) + 1);
    damaged_ += std::string(50, '\x5a');
}

Outcome TestStoreFaults::runOnce(const Op& op, const std::string& base, int target, Fault fault)
{
    Outcome out;
    if (!writeBytes(QString::fromStdString(path_), base))
        return out;
    RecordStore s;
    const bool opens = op.damage == Damage::Repair;
    if (!opens && (!s.OpenTable(path_, "") || !s.GoToBookmark(target_)))
        return out;
    out.current = s.CurrentRecordIndex();
    {
        FaultScope scope(target, fault);
        out.ok = op.run(s, out.value);
        out.code = s.LastErrorCode();
        out.calls = scope.calls();
        out.fired = scope.fired();
    }
    if (!out.ok)
        out.current = opens ? -1 : s.CurrentRecordIndex() - out.current; // 0: unchanged
    else
        out.current = s.CurrentRecordIndex();
    out.bytes = readBytes(QString::fromStdString(path_));
    return out;
}

int TestStoreFaults::expectedCode(const Op& op, const Call& call, Fault fault) const
{
    const bool io = fault == Fault::Eio || fault == Fault::HalfThenEio;
    switch (call.kind) {
    case CallKind::Write:
        return io ? -11 : -14; // hardware fault, or disk full (ENOSPC, or no progress)
    case CallKind::Truncate:
        return -11;
    case CallKind::Stat:
        return -21;
    case CallKind::Read:
    default: // the stream calls of a day file never come from the store
        break;
    }
    if (op.damage == Damage::Repair)
        return io ? -21 : -22; // opening: the read failed, or the file looked too short
    if (call.offset == 16)
        return -65;
    return op.readCode;
}

void TestStoreFaults::everyCallOfEveryOperation_data()
{
    QTest::addColumn<int>("index");
    const char* names[] = {"OpenTable with repair", "RecordCount", "GoToRecord", "GoToBookmark", "ReadField",
                           "GetBookmark", "AddRecord", "ModifyRecord", "DeleteRecord", "PurgeDeleted"};
    for (int i = 0; i < int(std::size(names)); ++i)
        QTest::newRow(names[i]) << i;
}

void TestStoreFaults::everyCallOfEveryOperation()
{
    QFETCH(int, index);
    const std::string path = path_;
    const std::vector<FieldValue> six{FieldValue::text("NEW-NAME-XXXXXXXXXXX"), FieldValue::text("NEW-ITEM"),
                                      FieldValue::doubleValue(9.25), FieldValue::text("u"), FieldValue::intValue(-7),
                                      FieldValue::text("changed remark")};
    const std::vector<Op> ops{
        {"OpenTable", Damage::Repair, 0, [path](RecordStore& s, std::string&) { return s.OpenTable(path, ""); }},
        {"RecordCount", Damage::None, -65,
         [](RecordStore& s, std::string& v) { v = std::to_string(s.RecordCount()); return s.LastErrorCode() == 0; }},
        {"GoToRecord", Damage::None, -62, [](RecordStore& s, std::string&) { return s.GoToRecord(77); }},
        {"GoToBookmark", Damage::None, -62, [](RecordStore& s, std::string&) { return s.GoToBookmark(40); }},
        {"ReadField", Damage::None, -46,
         [](RecordStore& s, std::string& v) { v = s.ReadField(6).bytes; return s.LastErrorCode() == 0; }},
        {"GetBookmark", Damage::None, -46,
         [](RecordStore& s, std::string& v) { v = std::to_string(s.GetBookmark()); return s.LastErrorCode() == 0; }},
        {"AddRecord", Damage::Append, -65, [six](RecordStore& s, std::string&) { return s.AddRecord(six); }},
        {"ModifyRecord", Damage::TargetSlot, -62, [six](RecordStore& s, std::string&) { return s.ModifyRecord(six); }},
        {"DeleteRecord", Damage::None, -62, [](RecordStore& s, std::string&) { return s.DeleteRecord(); }},
        {"PurgeDeleted", Damage::Purge, -62, [](RecordStore& s, std::string&) { return s.PurgeDeleted(); }},
    };
    const Op& op = ops.at(static_cast<size_t>(index));
    const std::string& base = op.damage == Damage::Repair ? damaged_ : base_;
    const Outcome clean = runOnce(op, base, 0, Fault::Eio);
    QVERIFY2(clean.ok, op.name);
    QVERIFY(!clean.calls.empty());
    const std::map<int32_t, std::string> liveBefore = liveRecords(base);
    const size_t targetSlot = [&] {
        for (int32_t i = 0; i < countIn(base); ++i)
            if (i32At(base, slotAt(i)) == target_)
                return slotAt(i);
        return size_t(0);
    }();

    int swept = 0;
    for (int n = 1; n <= int(clean.calls.size()); ++n) {
        const Call call = clean.calls[static_cast<size_t>(n - 1)];
        for (Fault fault : faults::faultsFor(call)) {
            // A device cannot tear a write of at most 8 aligned bytes (an id, the counts).
            if (call.kind == CallKind::Write && call.size <= 8 && fault != Fault::Eio && fault != Fault::DiskFull)
                continue;
            const Outcome o = runOnce(op, base, n, fault);
            const QByteArray where = QByteArray(op.name) + ", call " + QByteArray::number(n) + " ("
                + faults::name(call.kind) + " of " + QByteArray::number(qulonglong(call.size)) + " bytes at "
                + QByteArray::number(qlonglong(call.offset)) + "): " + faults::name(fault);
            QVERIFY2(o.fired, where.constData());
            ++scenarios_;
            ++swept;
            if (o.ok) {
                // The store finished a cut-short transfer itself: exactly the clean result.
                ++completed_;
                QVERIFY2(o.bytes == clean.bytes, where.constData());
                QVERIFY2(o.value == clean.value, where.constData());
                QVERIFY2(o.current == clean.current, where.constData());
                continue;
            }
            ++refused_;
            QVERIFY2(o.code == expectedCode(op, call, fault),
                     (where + " gave " + QByteArray::number(o.code)).constData());
            if (op.damage != Damage::Repair)
                QVERIFY2(o.current == 0, (where + ": CurrentRecord moved").constData());

            switch (op.damage) {
            case Damage::None:
                QVERIFY2(o.bytes == base, where.constData());
                break;
            case Damage::TargetSlot: {
                QVERIFY2(o.bytes.size() == base.size(), where.constData());
                QVERIFY2(o.bytes.compare(0, targetSlot + 4, base, 0, targetSlot + 4) == 0, where.constData());
                const size_t end = targetSlot + kRecordLength;
                QVERIFY2(o.bytes.compare(end, std::string::npos, base, end, std::string::npos) == 0, where.constData());
                size_t cut = targetSlot + 4; // new bytes before the cut, old bytes from it
                while (cut < end && o.bytes[cut] == clean.bytes[cut])
                    ++cut;
                QVERIFY2(o.bytes.compare(cut, end - cut, base, cut, end - cut) == 0, where.constData());
                const bool whole = cut == end || o.bytes.compare(targetSlot, kRecordLength, base, targetSlot, kRecordLength) == 0;
                QVERIFY2(whole || fault == Fault::HalfThenEio || fault == Fault::HalfThenEnd, where.constData());
                break;
            }
            case Damage::Append: {
                QVERIFY2(o.bytes.compare(0, base.size(), base) == 0, where.constData());
                RecordStore again;
                QVERIFY2(again.OpenTable(path_, ""), where.constData());
                QVERIFY2(readBytes(QString::fromStdString(path_)) == base, where.constData());
                break;
            }
            case Damage::Purge: {
                // Every live record is still there, whole, and nothing else is.
                const std::map<int32_t, std::string> live = liveRecords(o.bytes);
                std::set<std::string> present;
                for (int32_t i = 0; i < countIn(o.bytes); ++i)
                    present.insert(o.bytes.substr(slotAt(i), kRecordLength));
                for (const auto& [id, slot] : liveBefore)
                    QVERIFY2(present.count(slot) == 1, (where + ": lost record " + QByteArray::number(id)).constData());
                for (const auto& [id, slot] : live)
                    QVERIFY2(liveBefore.count(id) == 1, where.constData());
                RecordStore again;
                QVERIFY2(again.OpenTable(path_, ""), where.constData());
                QVERIFY2(again.PurgeDeleted(), where.constData());
                QVERIFY2(readBytes(QString::fromStdString(path_)) == clean.bytes,
                         (where + ": the next purge did not finish the job").constData());
                break;
            }
            case Damage::Repair: {
                RecordStore again;
                QVERIFY2(again.OpenTable(path_, ""), where.constData());
                QVERIFY2(readBytes(QString::fromStdString(path_)) == clean.bytes, where.constData());
                break;
            }
            }
        }
    }
    qInfo("%s: %d file calls, %d faults injected", op.name, int(clean.calls.size()), swept);
}

void TestStoreFaults::cleanupTestCase()
{
    qInfo("fault positions: %d scenarios, %d refused with the expected code, %d completed by the store",
          scenarios_, refused_, completed_);
}

QTEST_GUILESS_MAIN(TestStoreFaults)
#include "tst_storefaults.moc"
