// Restoring a backup into a real folder: the shop's files are replaced, the replaced ones kept
// whole aside, unrelated files left alone; refused while another copy marks the folder; the
// archive's table is checked before anything is shown.
#include "FolderPresence.h"
#include "ShopFolder.h"
#include "Resources.h"
#include "ShopRestore.h"
#include "SmallTmpfs.h"

#include <QTest>

// Lets QTest::addColumn and QFETCH carry a vector of ShopFile as a data column.
Q_DECLARE_METATYPE(std::vector<ShopFile>)

namespace {

// A fixed clock, because the aside folder's name is built from it: 2026-12-13 15:30:00 gives the
// suffix 2026-12-13-153000.
const LocalDateTime kNow{2026, 12, 13, 15, 30, 0};
// A QString, so it can be joined with aside paths and compared within entry lists.
const QString kTable = QString::fromUtf8(kShopTableFileName);

// The seed table with K001's stock set to `stock`, as bytes.
std::string seedWithStock(double stock)
{
    // Opens a fresh seed table into store. If it fails, the empty string returned later fails
    // every byte comparison.
    SeedTable seed;
    RecordStore store;
    if (!seed.open(store))
        return {};
    for (int i = 1; i <= store.RecordCount(); ++i) {
        store.GoToRecord(i);
        if (ValueToText(store.ReadField(fieldNumber(ItemNumberField))) == "K001") {
            // Only the stock slot of values is set before ModifyRecord; the others stay
            // default-constructed.
            std::vector<FieldValue> values(fieldNumber(StockField));
            values[StockField] = FieldValue::doubleValue(stock);
            store.ModifyRecord(values);
        }
    }
    // The bytes are read from seed.path after the loop, so the changed stock is in them.
    return fixtures::readBytes(seed.path);
}

std::vector<ShopFile> backupFiles()
{
    // Stock 7 and the day 2016-06-01 appear in none of the folders below, so restored files can be
    // told apart from old ones.
    return {{kShopTableFileName, seedWithStock(7)}, {"2016-06-01.jl", "new day"}};
}

} // namespace

class TestShopRestore : public QObject {
    Q_OBJECT

private slots:
    void restoreReplacesTheShopAndKeepsTheOldAside()
    {
        ShopFolder shop;
        QVERIFY(shop.write());
        QVERIFY(shop.writeFile("2016-05-01.jl", "old one"));
        QVERIFY(shop.writeFile("2016-05-02.jl", "old two"));
        // The hidden .intent file goes aside with the days and the table. orvanto.ini and
        // notes.jl, whose name is not a date, stay in place.
        QVERIFY(shop.writeFile(".sale-99-1.intent", "L\n1\n1\n2016-05-01.jl\n0\n100\nend\n"));
        QVERIFY(shop.writeFile("orvanto.ini", "[database]\n"));
        QVERIFY(shop.writeFile("notes.jl", "not a day"));
        const std::string oldTable = shop.readFile(kTable);
        // This copy's own mark. No other copy marks the folder, so the restore is allowed.
        FolderPresence mine(shop.runDirectory());

        const RestoreOutcome outcome = RestoreShopFiles(shop.runDirectory(), backupFiles(), mine, kNow);
        QVERIFY2(outcome.restored, gbkToUtf8(outcome.problem).c_str());
        const QString aside = QStringLiteral("恢复前数据-2026-12-13-153000");
        QCOMPARE(QString::fromStdString(outcome.asideFolder), shop.dir.filePath(aside));
        // The old days and the intent file are gone from the folder. Only the backup's day, the
        // unrelated files, the aside folder and the table remain.
        QCOMPARE(shop.entries(), sorted({"2016-06-01.jl", "notes.jl", "orvanto.ini", aside, kTable}));
        QCOMPARE(shop.readFile(kTable), backupFiles()[0].bytes);
        QCOMPARE(stockIn(shop.runDirectory(), "K001"), 7);
        QCOMPARE(shop.readFile("2016-06-01.jl"), "new day");
        QCOMPARE(shop.readFile("orvanto.ini"), "[database]\n");
        QCOMPARE(shop.readFile("notes.jl"), "not a day");

        // QDir::Hidden is needed to list .sale-99-1.intent among the files set aside.
        QCOMPARE(sorted(QDir(shop.dir.filePath(aside)).entryList(QDir::Files | QDir::Hidden)),
                 sorted({".sale-99-1.intent", "2016-05-01.jl", "2016-05-02.jl", kTable}));
        QCOMPARE(shop.readFile(aside + "/" + kTable), oldTable);
        QCOMPARE(shop.readFile(aside + "/2016-05-01.jl"), "old one");

        // A second restore in the same second keeps the first one's files too.
        const RestoreOutcome again = RestoreShopFiles(shop.runDirectory(), backupFiles(), mine, kNow);
        QVERIFY(again.restored);
        // A restore in the same second would reuse the name, so it gets "-2". The first aside
        // still holds the original table, while the second holds the table the first restore
        // brought.
        QCOMPARE(QString::fromStdString(again.asideFolder), shop.dir.filePath(aside + "-2"));
        QCOMPARE(shop.readFile(aside + "/" + kTable), oldTable);
        QCOMPARE(shop.readFile(aside + "-2/" + kTable), backupFiles()[0].bytes);
    }

    void refusedWhileAnotherCopyUsesTheFolder()
    {
        ShopFolder shop;
        QVERIFY(shop.write());
        QVERIFY(shop.writeFile("2016-05-01.jl", "old one"));
        const QStringList before = shop.entries();
        const std::string table = shop.readFile(kTable);
        FolderPresence mine(shop.runDirectory());
        QVERIFY(mine.marked());
        {
            FolderPresence other(shop.runDirectory());
            // Each presence sees the other, whichever was made first.
            QVERIFY(mine.othersPresent());
            QVERIFY(other.othersPresent());
            const RestoreOutcome refused = RestoreShopFiles(shop.runDirectory(), backupFiles(), mine, kNow);
            QVERIFY(!refused.restored);
            QVERIFY(gbkToUtf8(refused.problem).find("另一个窗口") != std::string::npos);
            // A refused restore moves nothing: the entries and the table bytes stay as they were.
            QCOMPARE(shop.entries(), before);
            QCOMPARE(shop.readFile(kTable), table);
        }
        // Gone with its copy, as when that copy is closed or killed.
        QVERIFY(!mine.othersPresent());
        // With the other mark gone, the same call now restores.
        QVERIFY(RestoreShopFiles(shop.runDirectory(), backupFiles(), mine, kNow).restored);
    }

    // A name the backup brings taken by a folder: the swap stops half-way, after the table was
    // replaced, and puts back everything it had already set aside or replaced.
    void aSwapThatStopsHalfWayIsUndone()
    {
        ShopFolder shop;
        QVERIFY(shop.write());
        QVERIFY(shop.writeFile("2016-05-01.jl", "old one"));
        QVERIFY(shop.writeFile(".sale-99-1.intent", "L\n1\n1\n2016-05-01.jl\n0\n100\nend\n"));
        // A non-empty folder has the name of the backup's new day, so that name cannot be
        // replaced.
        QVERIFY(QDir(shop.dir.path()).mkpath(QStringLiteral("2016-06-01.jl/inside")));
        const QStringList before = shop.entries();
        const std::string table = shop.readFile(kTable);
        FolderPresence mine(shop.runDirectory());
        const RestoreOutcome outcome = RestoreShopFiles(shop.runDirectory(), backupFiles(), mine, kNow);
        QVERIFY(!outcome.restored);
        QVERIFY(!outcome.problem.empty());
        // The listing matches the one taken before: the table, the day and the intent file are put
        // back, and no aside folder is left.
        QCOMPARE(shop.entries(), before);
        QCOMPARE(shop.readFile(kTable), table);
        QCOMPARE(shop.readFile("2016-05-01.jl"), "old one");
        QVERIFY(QFileInfo(shop.dir.filePath(".sale-99-1.intent")).isFile());
    }

    // A full disk refuses the new files: the folder is left as it was, nothing half restored.
    void aFullDiskKeepsTheShop()
    {
        SmallTmpfs disk;
        if (!disk.valid())
            QSKIP("needs the right to mount a small file system");
        const std::string folder = disk.path().toStdString();
        QVERIFY(fixtures::writeBytes(disk.path() + "/" + kTable, ProductSeedFile()));
        QVERIFY(fixtures::writeBytes(disk.path() + "/2016-05-01.jl", "old one"));
        FolderPresence mine(folder);
        // The disk is filled only after the shop's files and the mark are written, so only the
        // restore runs out of space.
        QVERIFY(disk.fill());
        const QStringList before = QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        std::vector<ShopFile> files = backupFiles();
        // An extra 64 KiB day that the full disk cannot take.
        files.push_back({"2016-06-02.jl", std::string(64 * 1024, 'x')});
        const RestoreOutcome outcome = RestoreShopFiles(folder, files, mine, kNow);
        QVERIFY(!outcome.restored);
        QVERIFY(!outcome.problem.empty());
        QCOMPARE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QCOMPARE(fixtures::readBytes(disk.path() + "/" + kTable), ProductSeedFile());
        QCOMPARE(fixtures::readBytes(disk.path() + "/2016-05-01.jl"), "old one");
    }

    void summaryOfTheFiles_data()
    {
        QTest::addColumn<std::vector<ShopFile>>("files");
        QTest::addColumn<int>("products");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("problem"); // start of it, UTF-8; empty for none
        const std::string line = gbk("零售客户qwerdesfd可乐 - K001qwerdesfd3qwerdesfd2qwerdesfd6 元qwerdesfd\r\n");
        // The seed's product count is read once. It is -1 if the seed cannot be opened, which
        // fails the rows that expect it.
        const int seedProducts = [] {
            SeedTable seed;
            RecordStore store;
            return seed.open(store) ? store.RecordCount() : -1;
        }();
        // The files are given out of order. The summary must list the days sorted by name and
        // count 1 + 2 = 3 sales lines.
        QTest::newRow("table and two days")
            << std::vector<ShopFile>{{"2016-05-02.jl", line}, {kShopTableFileName, ProductSeedFile()},
                                     {"2016-05-01.jl", line + line}}
            << seedProducts << QStringList({"2016-05-01.jl", "2016-05-02.jl"}) << 3 << QString();
        QTest::newRow("table alone") << std::vector<ShopFile>{{kShopTableFileName, ProductSeedFile()}} << seedProducts
                                     << QStringList() << 0 << QString();
        // 4096 bytes of 'x', an empty table and a table cut to 300 bytes must all be refused with
        // the same message start.
        QTest::newRow("another program's file as the table")
            << std::vector<ShopFile>{{kShopTableFileName, std::string(4096, 'x')}} << 0 << QStringList() << 0
            << QStringLiteral("备份中的商品数据库");
        QTest::newRow("empty table") << std::vector<ShopFile>{{kShopTableFileName, std::string()}} << 0
                                     << QStringList() << 0 << QStringLiteral("备份中的商品数据库");
        QTest::newRow("table cut short")
            << std::vector<ShopFile>{{kShopTableFileName, ProductSeedFile().substr(0, 300)}} << 0 << QStringList()
            << 0 << QStringLiteral("备份中的商品数据库");
    }
    void summaryOfTheFiles()
    {
        QFETCH(std::vector<ShopFile>, files);
        QFETCH(int, products);
        QFETCH(QStringList, days);
        QFETCH(int, lines);
        QFETCH(QString, problem);
        const ShopFilesSummary summary = SummarizeShopFiles(files);
        // With an empty expected start, left(0) is empty and the comparison passes. For those
        // rows, the counts below do the checking.
        QCOMPARE(QString::fromStdString(gbkToUtf8(summary.problem)).left(problem.size()), problem);
        // Rows expecting a problem stop here, without comparing products, days or lines.
        if (!problem.isEmpty())
            return;
        QCOMPARE(summary.products, products);
        QStringList named;
        for (const std::string& day : summary.days)
            named << QString::fromStdString(day);
        QCOMPARE(named, days);
        QCOMPARE(summary.salesLines, lines);
    }
};

QTEST_GUILESS_MAIN(TestShopRestore)
#include "tst_shoprestore.moc"
