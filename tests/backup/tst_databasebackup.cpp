// A backup of a shop in a real PostgreSQL database (a private server) is the same archive a folder
// gives: the folder it came from, byte for byte, and it restores into a folder.
#include "DatabaseBackup.h"
#include "FolderPresence.h"
#include "PgServerFixture.h"
#include "Resources.h"
#include "ShopFolder.h"
#include "ShopRestore.h"
#include "ShopTransfer.h"

#include <QTest>

class TestDatabaseBackup : public QObject {
    Q_OBJECT

private:
    PgServerFixture server_;

private slots:
    void initTestCase()
    {
        if (!PgServerFixture::available())
            QSKIP("the PostgreSQL server binaries are not installed (postgresql-15)");
        QVERIFY2(server_.start(), qPrintable(server_.error()));
    }
    void cleanupTestCase() { server_.stop(); }

    void archiveOfTheDatabaseRestoresAsTheFolder()
    {
        ShopFolder shop;
        QVERIFY(shop.write());
        const std::string line = gbk("零售客户qwerdesfd可乐 - K001qwerdesfd3qwerdesfd2qwerdesfd6 元qwerdesfd\r\n");
        QVERIFY(shop.writeFile("2016-05-01.jl", line));
        QVERIFY(shop.writeFile("2016-05-02.jl", line + line));
        PgShopStore store(PgSettings{server_.createDatabase("shop")});
        const auto imported = ImportFolder(store, shop.runDirectory());
        QVERIFY2(imported.ok(), imported.error.c_str());
        // A sale in the database after the import: the archive holds what the database holds now.
        int32_t k001 = 0;
        {
            RecordStore table;
            QVERIFY(table.OpenTable(shop.path.toStdString(), "t") && table.SetCurrentTable("t"));
            for (int i = 1; i <= table.RecordCount(); ++i) {
                table.GoToRecord(i);
                if (ValueToText(table.ReadField(fieldNumber(ItemNumberField))) == "K001")
                    k001 = table.GetBookmark();
            }
        }
        QVERIFY(k001 > 0);
        Sale sale;
        sale.bookmark = k001;
        sale.quantity = 4;
        sale.day = "2016-05-02";
        sale.texts = {gbk("零售客户"), gbk("可乐 - K001"), "2", "4", gbk("8 元")};
        QVERIFY(store.sell(sale).ok());

        QTemporaryDir archives;
        const QString path = archives.filePath(QStringLiteral("b.tar.gz"));
        const BackupOutcome outcome = BackUpDatabase(store, path.toStdString(), {2016, 5, 2, 20, 0, 0});
        QVERIFY2(outcome.written, gbkToUtf8(outcome.problem).c_str());
        QCOMPARE(outcome.days, 2);

        const ShopArchiveContents contents = UnpackShopArchive(path.toStdString());
        QVERIFY2(contents.problem.empty(), gbkToUtf8(contents.problem).c_str());
        QTemporaryDir target;
        FolderPresence mark(target.path().toStdString());
        QVERIFY(RestoreShopFiles(target.path().toStdString(), contents.files, mark, {2016, 5, 2, 20, 0, 0}).restored);
        QCOMPARE(fixtures::readBytes(target.filePath("2016-05-01.jl")), line);
        QCOMPARE(unitsSoldIn(target.path().toStdString()), 2 + 2 + 2 + 4); // the quantity is the fourth text
        QCOMPARE(stockIn(target.path().toStdString(), "K001"), stockIn(shop.runDirectory(), "K001") - 4);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseBackup)
#include "tst_databasebackup.moc"
