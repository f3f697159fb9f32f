// Start-up's table opening against real files: the seed is put in place whole or not at all,
// whichever step of writing it fails, also on a really full file system; an empty table file
// counts as none; a table another copy wrote meanwhile is kept.
#include "CatalogueFixture.h"
#include "ErrorCodes.h"
#include "FakeDialogs.h"
#include "SmallTmpfs.h"
#include "WholeFileFaults.h"

#include <QDir>
#include <QTest>

// FileCall is used as a QTest data column.
Q_DECLARE_METATYPE(FileCall)

namespace {

// Lists hidden and system entries too, so a leftover temporary file or the .filler file shows up
// in the comparisons.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// One start: the boxes it showed and whether the table came up with the four sample products.
struct Start {
    FakeDialogs dialogs;
    RecordStore store;
    bool tableWorks = false;

    // Each start opens the table into a fresh store with fresh fake dialogs; the table only counts
    // as working if it holds exactly the four seed records.
    explicit Start(const std::string& runDirectory)
    {
        openProductTable(runDirectory, store, dialogs);
        tableWorks = store.RecordCount() == 4;
    }
    // The marker text cannot equal any expected message, so zero or several boxes fail the
    // comparison.
    std::string onlyBox() const { return dialogs.boxes.size() == 1 ? dialogs.boxes[0].text : "(not one box)"; }
};

} // namespace

class TestProductTable : public QObject {
    Q_OBJECT

private slots:
    // An errno is injected at one file call during the seed write; an optional second fault hits
    // the fall-back path. ENOSPC rows expect the disk-full message and EIO rows the hardware-fault
    // message. EINVAL on the no-replace rename makes the opener link the file instead.
    void failedSeedWriteLeavesNoTable_data()
    {
        QTest::addColumn<FileCall>("call");
        QTest::addColumn<int>("err");
        QTest::addColumn<FileCall>("alsoCall"); // a second failure, on the fall-back path
        QTest::addColumn<int>("alsoErr");       // 0: none
        QTest::addColumn<QByteArray>("message"); // empty: the seed is written after all

        QTest::newRow("write: disk full") << FileCall::Write << ENOSPC << FileCall::Write << 0
                                          << QByteArray("磁盘空间不够");
        QTest::newRow("write: I/O error") << FileCall::Write << EIO << FileCall::Write << 0
                                          << QByteArray("访问文件时硬件产生故障");
        // A write that stores only half the bytes is not a failure: the rest is written and the
        // seed ends up complete.
        QTest::newRow("write takes half: the rest follows") << FileCall::Write << kHalfWrite << FileCall::Write << 0
                                                            << QByteArray();
        QTest::newRow("fsync: disk full") << FileCall::Fsync << ENOSPC << FileCall::Write << 0
                                          << QByteArray("磁盘空间不够");
        QTest::newRow("fsync: I/O error") << FileCall::Fsync << EIO << FileCall::Write << 0
                                          << QByteArray("访问文件时硬件产生故障");
        QTest::newRow("close: disk full") << FileCall::Close << ENOSPC << FileCall::Write << 0
                                          << QByteArray("磁盘空间不够");
        QTest::newRow("close: I/O error") << FileCall::Close << EIO << FileCall::Write << 0
                                          << QByteArray("访问文件时硬件产生故障");
        QTest::newRow("rename: disk full") << FileCall::RenameNoReplace << ENOSPC << FileCall::Write << 0
                                           << QByteArray("磁盘空间不够");
        QTest::newRow("rename: I/O error") << FileCall::RenameNoReplace << EIO << FileCall::Write << 0
                                           << QByteArray("访问文件时硬件产生故障");
        QTest::newRow("no no-replace rename: linked instead")
            << FileCall::RenameNoReplace << EINVAL << FileCall::Write << 0 << QByteArray();
        QTest::newRow("no no-replace rename, link: disk full")
            << FileCall::RenameNoReplace << EINVAL << FileCall::Link << ENOSPC << QByteArray("磁盘空间不够");
        QTest::newRow("no no-replace rename, link: I/O error")
            << FileCall::RenameNoReplace << EINVAL << FileCall::Link << EIO << QByteArray("访问文件时硬件产生故障");
    }
    void failedSeedWriteLeavesNoTable()
    {
        QFETCH(FileCall, call);
        QFETCH(int, err);
        QFETCH(FileCall, alsoCall);
        QFETCH(int, alsoErr);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        const std::string run = dir.path().toStdString();
        const std::string table = productTablePath(run);

        {
            // Faults are keyed by call; the second one is added only when alsoErr is not 0, so the
            // Write in the single-fault rows injects nothing.
            std::map<FileCall, int> faults{{call, err}};
            if (alsoErr != 0)
                faults[alsoCall] = alsoErr;
            WholeFileFaults injected(faults);
            Start first(run);
            // The fault must actually have been reached, or the row would test nothing.
            QVERIFY(injected.fired());
            if (message.isEmpty()) {
                QVERIFY(first.dialogs.boxes.empty());
                QVERIFY(first.tableWorks);
                QCOMPARE(readFile(table), ProductSeedFile());
                // After a successful write the directory holds the table alone, with no temporary
                // file left beside it.
                QCOMPARE(entries(dir.path()), QStringList{QStringLiteral(u"商品数据库.edb")});
                return;
            }
            QCOMPARE(first.onlyBox(), gbk(message.toStdString()));
            QVERIFY(!first.tableWorks);
            QCOMPARE(entries(dir.path()), QStringList()); // no table, no temporary file
        }

        // The faults are gone once the block closes, so this start runs clean and must write the
        // seed, which shows the failed start left nothing in the way.
        Start next(run);
        QVERIFY(next.dialogs.boxes.empty());
        QVERIFY(next.tableWorks);
        QCOMPARE(readFile(table), ProductSeedFile());
    }

    // A zero-length table file counts as no table: it is replaced by the seed without any box and
    // leaves no other entry.
    void emptyTableFileGetsTheSeed()
    {
        QTemporaryDir dir;
        const std::string run = dir.path().toStdString();
        QVERIFY(writeFile(productTablePath(run), std::string()));

        Start start(run);
        QVERIFY(start.dialogs.boxes.empty());
        QVERIFY(start.tableWorks);
        QCOMPARE(readFile(productTablePath(run)), ProductSeedFile());
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral(u"商品数据库.edb")});
    }

    // Another copy starting at the same moment wins the name: its file stays as it wrote it.
    void tableWrittenMeanwhileIsKept()
    {
        QTemporaryDir dir;
        const std::string run = dir.path().toStdString();
        const std::string theirs = "another copy's table";
        WholeFileFaults injected({});
        // The hook runs just before the new seed takes the table name; the file written here must
        // survive, so placing never overwrites an existing table.
        injected.beforePlacingNew = [&] { QVERIFY(writeFile(productTablePath(run), theirs)); };

        Start start(run);
        QCOMPARE(readFile(productTablePath(run)), theirs);
        QCOMPARE(start.onlyBox(), gbk("指定文件不是数据库文件")); // opened, not replaced
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral(u"商品数据库.edb")});
    }

    void fullDiskThenSpaceAgain_data()
    {
        QTest::addColumn<bool>("emptyTableLeftBefore"); // as a copy cut short by a full disk leaves it
        QTest::newRow("no table yet") << false;
        QTest::newRow("an empty table file") << true;
    }
    void fullDiskThenSpaceAgain()
    {
        QFETCH(bool, emptyTableLeftBefore);
        // The small tmpfs gives a real full file system; the test is skipped where none can be
        // mounted.
        SmallTmpfs disk;
        if (!disk.valid())
            QSKIP("cannot mount a tmpfs here");
        const std::string run = disk.path().toStdString();
        const std::string table = productTablePath(run);
        if (emptyTableLeftBefore)
            QVERIFY(writeFile(table, std::string()));
        // Filling the disk takes all the free space with the .filler file.
        QVERIFY(disk.fill());

        {
            Start first(run);
            QCOMPARE(first.onlyBox(), gbk("磁盘空间不够"));
            QVERIFY(!first.tableWorks);
            // An empty table file left from before is removed as well, so .filler is the only
            // entry.
            QVERIFY(!QFile::exists(QString::fromStdString(table)));
            QCOMPARE(entries(disk.path()), QStringList{QStringLiteral(".filler")});
        }
        {
            Start again(run); // still full: the same, and still nothing left behind
            QCOMPARE(again.onlyBox(), gbk("磁盘空间不够"));
            QCOMPARE(entries(disk.path()), QStringList{QStringLiteral(".filler")});
        }

        // Releasing the space lets the next start write the full seed without a box.
        disk.release();
        Start later(run);
        QVERIFY(later.dialogs.boxes.empty());
        QVERIFY(later.tableWorks);
        QCOMPARE(readFile(table), ProductSeedFile());
    }
};

QTEST_GUILESS_MAIN(TestProductTable)
#include "tst_producttable.moc"
