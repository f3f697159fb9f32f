// Byte-range locks: hold counts, the whole-file lock that keeps the single bytes still held,
// requests covered by a held range, and the store's behaviour while another open file
// description (in this process or in a second one, orvanto_lockholder) holds a lock.
#include "ErrorCodes.h"
#include "FileLocks.h"
#include "Gbk.h"
#include "RecordStore.h"
#include "StoreFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace fixtures;

namespace {

// A second open file description of the same file: its locks conflict with the store's.
class OtherDescription {
public:
    // Opens the file read-write on its own, so locks taken through this descriptor are owned by a
    // different open file description than the store's or any other OtherDescription's, and
    // O_CLOEXEC keeps it out of the lockholder processes the tests start.
    explicit OtherDescription(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
    ~OtherDescription()
    {
        // A failed open leaves fd_ negative; valid() reports that and the destructor then has
        // nothing to close.
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Whether another description holds any byte of the range.
    bool sees(int64_t offset, int64_t length = 1) const
    {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = offset;
        fl.l_len = length;
        // F_OFD_GETLK reports only locks that would conflict with this description, so a probe
        // must be a separate OtherDescription from the one whose locks it checks. A failed query
        // counts as not held.
        if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0)
            return false;
        return fl.l_type != F_UNLCK;
    }
    bool lock(int64_t offset, int64_t length = 1) { return set(F_WRLCK, offset, length); }
    bool unlock(int64_t offset, int64_t length = 1) { return set(F_UNLCK, offset, length); }

private:
    // F_OFD_SETLK does not wait: a range another description holds makes it return false at once.
    bool set(short type, int64_t offset, int64_t length)
    {
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = offset;
        fl.l_len = length;
        return ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
    }
    int fd_;
};

// orvanto_lockholder holding [offset, offset+length) for `ms`; started() once it holds it.
class LockHolder {
public:
    // The marker argument is passed only when non-empty, which selects the lockholder's
    // five-argument form that creates the file just before exiting.
    LockHolder(const std::string& file, int64_t offset, int64_t length, int ms, const QString& marker = QString())
    {
        QStringList args{QString::fromStdString(file), QString::number(offset), QString::number(length),
                         QString::number(ms)};
        if (!marker.isEmpty())
            args << marker;
        process_.start(QStringLiteral(ORVANTO_LOCKHOLDER), args);
    }
    // Waits up to ten seconds so the holder has exited, and its lock is gone, before the temporary
    // directory and the next test's table are set up.
    ~LockHolder() { process_.waitForFinished(10000); }

    bool started()
    {
        QByteArray out;
        // Reads until a full line has arrived or five seconds pass without output. A holder that
        // was refused prints "refused ..." instead, which makes this false.
        while (!out.contains('\n') && process_.waitForReadyRead(5000))
            out += process_.readAllStandardOutput();
        return out.startsWith("locked");
    }
    int exitCode()
    {
        process_.waitForFinished(10000);
        return process_.exitCode();
    }

private:
    QProcess process_;
};

} // namespace

class TestLocks : public QObject {
    Q_OBJECT

private slots:
    void init();

    void nestedRequestsCount();
    void wholeFileKeepsSingleBytesHeld();
    void releasingARangeKeepsCoveredHolds();
    void conflictsWithOtherDescriptions();
    void locksBelongToTheDescription();
    void retryWaitsForRelease();
    void lockIsSeenByAnotherProcess();

    void storeOperationsRefusedWhileHeaderLocked();
    void storeOperationsRefusedWhileSlotLocked();
    void storeReleasesItsLocks();
    void recordCountWaitsForOtherProcess();
    void recordCountGivesUpAfterTwoSeconds();
    void readSlotsWaitsForOtherProcess();

private:
    // One temporary directory serves every test, and init writes the seed table into it again
    // before each test function runs.
    QTemporaryDir dir_;
    std::string path_;
};

void TestLocks::init()
{
    QVERIFY(dir_.isValid());
    path_ = seedTable(dir_);
}

void TestLocks::nestedRequestsCount()
{
    OtherDescription mine(path_), probe(path_);
    FileLocks locks(mine.fd());
    // A first request takes the byte with a system call. The second is only counted, so one
    // release must leave the byte visibly held and only the matching second release frees it.
    QCOMPARE(locks.acquire(16, 1), 0);
    const int64_t calls = locks.systemCalls();
    QCOMPARE(locks.acquire(16, 1), 0);
    QCOMPARE(locks.systemCalls(), calls); // a nested request only counts
    QCOMPARE(locks.holdCount(16, 1), 2);
    locks.release(16, 1);
    QVERIFY(probe.sees(16));
    locks.release(16, 1);
    QVERIFY(!probe.sees(16));
    QVERIFY(!locks.holdsAny());
    // A release with a hold count of zero must neither fail nor unlock anything.
    locks.release(16, 1); // not held: ignored
    QVERIFY(!probe.sees(16));
}

void TestLocks::wholeFileKeepsSingleBytesHeld()
{
    OtherDescription mine(path_), probe(path_);
    FileLocks locks(mine.fd());
    QCOMPARE(locks.acquire(16, 1), 0);
    QCOMPARE(locks.acquire(640, 1), 0);
    QCOMPARE(locks.acquireWholeFile(), 0);
    QVERIFY(probe.sees(0));
    QVERIFY(probe.sees(100000));
    QVERIFY(probe.sees(FileLocks::kWholeFileLength - 1));

    const int64_t calls = locks.systemCalls();
    // 732 is first asked for while the whole-file lock covers it, so no system call is made, yet
    // the check after releaseWholeFile expects it to be held on its own.
    QCOMPARE(locks.acquire(732, 1), 0); // inside the whole-file lock: nothing asked of the system
    QCOMPARE(locks.acquire(16, 1), 0);
    // 16 was acquired twice and is released once here, so it still has one hold when the
    // whole-file lock goes.
    locks.release(16, 1);
    QCOMPARE(locks.systemCalls(), calls);

    locks.releaseWholeFile();
    for (int64_t held : {16, 640, 732})
        QVERIFY2(probe.sees(held), qPrintable(QString::number(held)));
    // The neighbours of each held byte must come free, so the whole-file release leaves exactly
    // the single bytes and not ranges around them.
    for (int64_t freed : {0, 15, 17, 639, 641, 731, 733, 100000})
        QVERIFY2(!probe.sees(freed), qPrintable(QString::number(freed)));
    QVERIFY(!probe.sees(FileLocks::kWholeFileLength - 1));

    locks.release(732, 1);
    QVERIFY(!probe.sees(732));
    locks.release(640, 1);
    locks.release(16, 1);
    QVERIFY(!probe.sees(0, FileLocks::kWholeFileLength));
}

void TestLocks::releasingARangeKeepsCoveredHolds()
{
    OtherDescription mine(path_), probe(path_);
    FileLocks locks(mine.fd());
    // 548 plus 185 ends at 733, covering the slot lock bytes 548, 640 and 732 from slotAt(0),
    // slotAt(1) and slotAt(2).
    QCOMPARE(locks.acquire(548, 185), 0); // the lock bytes of slots 1 to 3
    const int64_t calls = locks.systemCalls();
    QCOMPARE(locks.acquire(640, 1), 0);
    QCOMPARE(locks.systemCalls(), calls);
    QCOMPARE(locks.acquire(700, 100), 0); // partly outside: asked of the system, merges
    // After this release, 640 stays held by its own request and 700 to 732 by the second range,
    // while 548 to 639 and 641 to 699 are freed.
    locks.release(548, 185);
    QVERIFY(!probe.sees(548));
    QVERIFY(probe.sees(640));
    QVERIFY(!probe.sees(641, 59));
    QVERIFY(probe.sees(700));
    QVERIFY(probe.sees(732));
    QVERIFY(probe.sees(799));
    QVERIFY(!probe.sees(800));
    locks.release(700, 100);
    locks.release(640, 1);
    QVERIFY(!probe.sees(0, 100000));
}

void TestLocks::conflictsWithOtherDescriptions()
{
    OtherDescription mine(path_), other(path_);
    QVERIFY(other.lock(20));
    FileLocks locks(mine.fd());
    QCOMPARE(locks.acquire(20, 1), StoreError::LockViolation);
    // The range 19 to 20 overlaps the other description's byte 20, so a partial overlap is refused
    // as well.
    QCOMPARE(locks.acquire(19, 2), StoreError::LockViolation);
    QCOMPARE(locks.acquireWholeFile(), StoreError::LockViolation);
    // Failed requests leave no hold behind, not even the parts of a range that were free.
    QVERIFY(!locks.holdsAny());
    QCOMPARE(locks.acquire(21, 1), 0);
    // Once this description holds byte 21, the other description's lock on it is refused in turn.
    QVERIFY(!other.lock(21));
    locks.release(21, 1);
    QVERIFY(other.lock(21));
}

// Two tables of one process conflict like two processes, and closing some other descriptor of
// the file drops nothing: what plain process-owned record locks would get wrong.
void TestLocks::locksBelongToTheDescription()
{
    OtherDescription first(path_), second(path_), probe(path_);
    FileLocks a(first.fd()), b(second.fd());
    QCOMPARE(a.acquire(16, 1), 0);
    QCOMPARE(b.acquire(16, 1), StoreError::LockViolation);
    QCOMPARE(b.acquireWholeFile(), StoreError::LockViolation);
    {
        OtherDescription closedAgain(path_);
    }
    QVERIFY(probe.sees(16));
    a.release(16, 1);
    QCOMPARE(b.acquire(16, 1), 0);
    b.release(16, 1);
}

void TestLocks::retryWaitsForRelease()
{
    OtherDescription mine(path_), other(path_);
    QVERIFY(other.lock(16));
    FileLocks locks(mine.fd());
    // Releases byte 16 after 200 ms, so acquireWithRetry must keep retrying on LockViolation
    // rather than return the first refusal.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.unlock(16);
    });
    const int code = locks.acquireWithRetry(16, 1);
    release.join();
    QCOMPARE(code, 0);
    QCOMPARE(locks.holdCount(16, 1), 1);
    locks.release(16, 1);

    // Other failures are not retried.
    FileLocks broken(-1);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(broken.acquireWithRetry(16, 1) != 0);
    QVERIFY(broken.acquireWithRetry(16, 1) != StoreError::LockViolation);
    QVERIFY(timer.elapsed() < 1000);
}

void TestLocks::lockIsSeenByAnotherProcess()
{
    OtherDescription mine(path_);
    FileLocks locks(mine.fd());
    QCOMPARE(locks.acquireWholeFile(), 0);
    QCOMPARE(locks.acquire(640, 1), 0);
    locks.releaseWholeFile();
    // With 0 ms the holder exits at once: exit code 3 means its lock on 640 was refused, and 0
    // means byte 16 was free after releaseWholeFile.
    LockHolder refused(path_, 640, 1, 0);
    QCOMPARE(refused.exitCode(), 3);
    LockHolder allowed(path_, 16, 1, 0);
    QCOMPARE(allowed.exitCode(), 0);
    locks.release(640, 1);
}

void TestLocks::storeOperationsRefusedWhileHeaderLocked()
{
    RecordStore s;
    QVERIFY(s.OpenTable(path_, gbk("数据库")));
    QVERIFY(s.GoToRecord(3));
    OtherDescription other(path_);
    // Byte 16 is the lock the store takes for operations on the whole table: bookmark lookup,
    // append, purge and opening.
    QVERIFY(other.lock(16));

    QVERIFY(!s.GoToBookmark(17));
    QCOMPARE(s.LastErrorCode(), StoreError::LockViolation);
    // A refused lookup leaves the current record where GoToRecord(3) put it, at 0-based index 2.
    QCOMPARE(s.CurrentRecordIndex(), 2);
    QVERIFY(!s.AddRecord({FieldValue::text("x")}));
    QCOMPARE(s.LastErrorCode(), StoreError::LockViolation);
    QVERIFY(!s.PurgeDeleted());
    QCOMPARE(s.LastErrorCode(), StoreError::LockViolation);
    QCOMPARE(s.CurrentRecordIndex(), 2);
    RecordStore second;
    QVERIFY(!second.OpenTable(path_, ""));
    QCOMPARE(second.LastErrorCode(), StoreError::LockViolation);
    // None of the refused operations may have written to the file.
    QCOMPARE(readBytes(QString::fromStdString(path_)), ProductSeedFile());

    // Slot operations do not need the header.
    QCOMPARE(s.ReadField(2).bytes, std::string("K003"));
    // In the seed table the current record's bookmark is 18, while record 1's is 16 and a fifth,
    // appended record gets 20, as the slot-lock test below expects.
    QCOMPARE(s.GetBookmark(), 18);
    QVERIFY(s.ModifyRecord({{}, {}, {}, {}, FieldValue::intValue(1)}));
    QVERIFY(s.DeleteRecord());
}

void TestLocks::storeOperationsRefusedWhileSlotLocked()
{
    RecordStore s;
    QVERIFY(s.OpenTable(path_, ""));
    QVERIFY(s.GoToRecord(2));
    OtherDescription other(path_);
    // GoToRecord(2) selects index 1, whose slot lock byte is slotAt(1), that is 548 + 92 = 640.
    QVERIFY(other.lock(static_cast<int64_t>(slotAt(1))));

    const FieldValue name = s.ReadField(1);
    QCOMPARE(s.LastErrorCode(), StoreError::LockViolation);
    QCOMPARE(int(name.kind), int(ValueKind::Text));
    // A refused read returns an empty text value rather than stale bytes.
    QVERIFY(name.bytes.empty());
    // GetBookmark reports failure as 0, with the error code set.
    QCOMPARE(s.GetBookmark(), 0);
    QCOMPARE(s.LastErrorCode(), StoreError::LockViolation);
    QVERIFY(!s.ModifyRecord({FieldValue::text("y")}));
    QCOMPARE(s.LastErrorCode(), StoreError::LockViolation);
    QVERIFY(!s.DeleteRecord());
    QCOMPARE(s.LastErrorCode(), StoreError::LockViolation);
    QVERIFY(!s.GoToBookmark(17)); // the first probe meets slot 2
    QCOMPARE(s.LastErrorCode(), StoreError::LockViolation);
    QCOMPARE(readBytes(QString::fromStdString(path_)), ProductSeedFile());

    // Other slots and the header are free.
    QCOMPARE(s.RecordCount(), 4);
    QVERIFY(s.GoToRecord(1));
    QCOMPARE(s.GetBookmark(), 16);
    QVERIFY(s.AddRecord({FieldValue::text("z")}));
    QCOMPARE(s.GetBookmark(), 20);
}

void TestLocks::storeReleasesItsLocks()
{
    RecordStore s;
    QVERIFY(s.OpenTable(path_, ""));
    OtherDescription probe(path_);
    std::string bulk;
    QVERIFY(s.GoToRecord(2));
    QVERIFY(s.ReadField(1).bytes.size() > 0);
    QVERIFY(s.GoToBookmark(19));
    QVERIFY(s.ModifyRecord({FieldValue::text("m")}));
    QVERIFY(s.AddRecord({FieldValue::text("n")}));
    QVERIFY(s.DeleteRecord());
    QVERIFY(s.ReadSlots(1, 5, bulk));
    QVERIFY(s.PurgeDeleted());
    // After every kind of successful operation the store must hold no byte at all.
    QVERIFY(!probe.sees(0, FileLocks::kWholeFileLength));
    // An append that fails on the new slot's lock lets the header lock go too.
    OtherDescription blocker(path_);
    const int count = s.RecordCount();
    // slotAt(count) is the lock byte of the slot an append would fill next, so AddRecord passes
    // the header lock and fails on the new slot.
    QVERIFY(blocker.lock(static_cast<int64_t>(slotAt(count))));
    QVERIFY(!s.AddRecord({FieldValue::text("n")}));
    QCOMPARE(s.LastErrorCode(), StoreError::LockViolation);
    QVERIFY(!probe.sees(16));
    QVERIFY(!probe.sees(0, static_cast<int64_t>(slotAt(count))));
}

void TestLocks::recordCountWaitsForOtherProcess()
{
    RecordStore s;
    QVERIFY(s.OpenTable(path_, ""));
    const QString marker = dir_.filePath(QStringLiteral("released"));
    QFile::remove(marker);
    // The holder keeps byte 16 for 1500 ms and creates the marker only after that, just before it
    // exits.
    LockHolder holder(path_, 16, 1, 1500, marker);
    QVERIFY(holder.started());

    // These three operations are refused at once, without waiting, which the missing marker below
    // confirms.
    QVERIFY(!s.GoToBookmark(18));
    QCOMPARE(s.LastErrorCode(), StoreError::LockViolation);
    QVERIFY(!s.AddRecord({}));
    QCOMPARE(s.LastErrorCode(), StoreError::LockViolation);
    QVERIFY(!s.PurgeDeleted());
    QCOMPARE(s.LastErrorCode(), StoreError::LockViolation);
    QVERIFY(!QFile::exists(marker)); // still held when the waiting starts

    // GoToRecord needs the record count, which waits for byte 16; it can succeed only after the
    // holder has created the marker.
    QVERIFY(s.GoToRecord(3));
    QCOMPARE(s.LastErrorCode(), 0);
    QCOMPARE(s.CurrentRecordIndex(), 2);
    QVERIFY(QFile::exists(marker)); // it succeeded only once the other process let go
    QCOMPARE(s.RecordCount(), 4);
    QCOMPARE(holder.exitCode(), 0);
}

void TestLocks::recordCountGivesUpAfterTwoSeconds()
{
    RecordStore s;
    QVERIFY(s.OpenTable(path_, ""));
    QVERIFY(s.GoToRecord(2));
    // The holder keeps byte 16 for four seconds, longer than RecordCount waits.
    LockHolder holder(path_, 16, 1, 4000);
    QVERIFY(holder.started());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(s.RecordCount(), 0);
    QCOMPARE(s.LastErrorCode(), StoreError::LockViolation);
    // The 1900 ms bound leaves 100 ms of slack for timer resolution on a roughly two-second wait.
    QVERIFY2(timer.elapsed() >= 1900, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!s.GoToRecord(3));
    QCOMPARE(s.LastErrorCode(), StoreError::LockViolation);
    // The failed move keeps the current record at the index GoToRecord(2) set.
    QCOMPARE(s.CurrentRecordIndex(), 1);
}

void TestLocks::readSlotsWaitsForOtherProcess()
{
    RecordStore s;
    QVERIFY(s.OpenTable(path_, ""));
    const QString marker = dir_.filePath(QStringLiteral("slot-released"));
    QFile::remove(marker);
    // slotAt(2) is byte 732, the lock byte of record 3, held for one second.
    LockHolder holder(path_, static_cast<int64_t>(slotAt(2)), 1, 1000, marker);
    QVERIFY(holder.started());
    QVERIFY(s.GoToRecord(3));
    // A single-field read is refused at once, while ReadSlots below waits for the slot to be
    // released.
    QVERIFY(s.ReadField(1).bytes.empty());
    QCOMPARE(s.LastErrorCode(), StoreError::LockViolation);
    QVERIFY(!QFile::exists(marker));

    std::string bulk;
    QVERIFY(s.ReadSlots(1, 4, bulk));
    QVERIFY(QFile::exists(marker));
    // Four slots from data offset 548 must equal the whole rest of the seed file, so the seed
    // table holds exactly four records and nothing follows them.
    QCOMPARE(bulk, ProductSeedFile().substr(kDataStart));
}

// The test runs without a GUI application object; the moc include is needed because TestLocks
// declares Q_OBJECT in a .cpp file.
QTEST_GUILESS_MAIN(TestLocks)
#include "tst_locks.moc"
