// The import and export commands as the menu runs them, with scripted dialogs, a real shop
// folder and a real private server: what the user is asked and told, what lands where, and
// that a refusal (no database set, a database already in use, a folder with a table) copies nothing.
#include "PgServerFixture.h"
#include "FileBytes.h"
#include "PgShopStore.h"
#include "ShopMoveCommands.h"
#include "ShopSamples.h"
#include "ShopSettings.h"

#include "FakeDialogs.h"
#include "Gbk.h"
#include "ProductTable.h"
#include "RecordStore.h"
#include "Resources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ShopSamples;

namespace {

std::string line(const std::string& product, int quantity)
{
    std::string out;
    for (const std::string& field : {gbk("零售客户"), product, std::string("2"), std::to_string(quantity),
                                     std::to_string(2 * quantity)})
        out += field + "qwerdesfd";
    return out + "\r\n";
}

// A shop folder as the program leaves it: the sample table and two days of sales.
struct ShopFolder {
    QTemporaryDir dir;
    std::string path() const { return dir.path().toStdString(); }
    QString table() const { return QString::fromStdString(productTablePath(path())); }

    bool make()
    {
        return dir.isValid() && fixtures::writeBytes(table(), ProductSeedFile())
            && fixtures::writeBytes(dir.filePath("2016-05-01.jl"), line("a", 1) + "\r\n" + line("b", 2))
            && fixtures::writeBytes(dir.filePath("2016-05-02.jl"), line("c", 3));
    }
    int products() const
    {
        RecordStore records;
        return records.OpenTable(table().toStdString(), "") ? records.RecordCount() : -1;
    }
    bool useDatabase(const std::string& connection)
    {
        ShopSettings settings;
        settings.connection = connection;
        settings.till = "till-1";
        return ShopSettingsFile::Write(path(), settings).ok();
    }
};

enum class Settings { NoFile, FolderOnly, Password };

} // namespace

Q_DECLARE_METATYPE(Settings)

class TestShopMoveCommands : public QObject {
    Q_OBJECT

private:
    PgServerFixture server_;
    int databases_ = 0;

    std::string freshDatabase() { return server_.createDatabase("move" + std::to_string(++databases_)); }
    static int64_t count(const std::string& connection, const std::string& sql)
    {
        PgSession session(PgSettings{connection});
        PgResult r;
        std::string error;
        if (!session.exec(sql, {}, &r, error))
            return -1;
        return r.int8(0, 0);
    }

private slots:
    void initTestCase()
    {
        if (!PgServerFixture::available())
            QSKIP("the PostgreSQL server binaries are not installed (postgresql-15)");
        QVERIFY2(server_.start(), qPrintable(server_.error()));
    }
    void cleanupTestCase() { server_.stop(); }

    void importIntoAnEmptyDatabase()
    {
        ShopFolder shop;
        QVERIFY(shop.make());
        const std::string db = freshDatabase();
        QVERIFY(shop.useDatabase(db));
        const std::string tableBefore = fixtures::readBytes(shop.table());
        FakeDialogs dialogs;

        QVERIFY(ShopMoveCommands(dialogs, shop.path()).importFolder());

        QCOMPARE(dialogs.boxes.size(), size_t(2));
        QVERIFY(dialogs.boxes[0].question);
        QCOMPARE(dialogs.boxes[0].title, ShopMoveCommands::ImportTitle());
        const int products = shop.products();
        QVERIFY(products > 0);
        QCOMPARE(dialogs.boxes[1].text, gbk("导入完成：") + std::to_string(products) + gbk(" 种商品，2 天的 3 条销售记录")
                                            + gbk("。重新启动程序后，本机将使用数据库中的数据。"));
        QCOMPARE(dialogs.boxes[1].icon, MessageIcon::Information);
        QCOMPARE(dialogs.waitCursorDepth, 0);
        QCOMPARE(count(db, "SELECT count(*) FROM products"), int64_t(products));
        QCOMPARE(count(db, "SELECT count(*) FROM sales_lines"), int64_t(3));
        QCOMPARE(fixtures::readBytes(shop.table()), tableBefore); // the folder stays as it was
    }

    // A day file the program would not have written: its lines go in, and the user hears which.
    void importNamesReshapedDays()
    {
        ShopFolder shop;
        QVERIFY(shop.make());
        QVERIFY(fixtures::writeBytes(shop.dir.filePath("2016-05-03.jl"), line("d", 4))); // as the program writes it
        QVERIFY(fixtures::writeBytes(shop.dir.filePath("2016-05-04.jl"), ""));
        QVERIFY(shop.useDatabase(freshDatabase()));
        FakeDialogs dialogs;

        QVERIFY(ShopMoveCommands(dialogs, shop.path()).importFolder());

        const std::string told = dialogs.boxes.back().text;
        QVERIFY2(told.find(gbk("不是本程序写出的格式")) != std::string::npos, gbkToUtf8(told).c_str());
        QVERIFY(told.find("2016-05-04.jl") != std::string::npos);
        QVERIFY(told.find("2016-05-03.jl") == std::string::npos);
    }

    void importIntoADatabaseInUseIsRefused()
    {
        ShopFolder shop;
        QVERIFY(shop.make());
        const std::string db = freshDatabase();
        {
            PgShopStore other(PgSettings{db});
            QVERIFY(other.add(product(gbk("别家商品"), "X1")).ok());
        }
        QVERIFY(shop.useDatabase(db));
        FakeDialogs dialogs;

        QVERIFY(!ShopMoveCommands(dialogs, shop.path()).importFolder());

        QCOMPARE(dialogs.boxes.size(), size_t(2));
        QCOMPARE(dialogs.boxes[1].text, gbk("数据库中已有数据，只能导入到空的数据库！"));
        QCOMPARE(dialogs.boxes[1].icon, MessageIcon::Error);
        QCOMPARE(count(db, "SELECT count(*) FROM products"), int64_t(1));
        QCOMPARE(count(db, "SELECT count(*) FROM sales_lines"), int64_t(0));
    }

    void importDeclinedCopiesNothing()
    {
        ShopFolder shop;
        QVERIFY(shop.make());
        const std::string db = freshDatabase();
        QVERIFY(shop.useDatabase(db));
        FakeDialogs dialogs;
        dialogs.confirmAnswers = {false};

        QVERIFY(!ShopMoveCommands(dialogs, shop.path()).importFolder());

        QCOMPARE(dialogs.boxes.size(), size_t(1));
        QCOMPARE(count(db, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), int64_t(0));
    }

    void withoutADatabaseBothCommandsSaySo_data()
    {
        QTest::addColumn<bool>("import");
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<bool>("withProblem"); // the file's problem comes first
        for (bool import : {true, false}) {
            const char* command = import ? "import: " : "export: ";
            QTest::addRow("%sno settings file", command) << import << Settings::NoFile << false;
            QTest::addRow("%sfolder chosen", command) << import << Settings::FolderOnly << false;
            QTest::addRow("%spassword in the file", command) << import << Settings::Password << true;
        }
    }
    void withoutADatabaseBothCommandsSaySo()
    {
        QFETCH(bool, import);
        QFETCH(Settings, settings);
        QFETCH(bool, withProblem);
        ShopFolder shop;
        QVERIFY(shop.make());
        const QString ini = QString::fromStdString(ShopSettingsFile::PathIn(shop.path()));
        if (settings == Settings::FolderOnly)
            QVERIFY(fixtures::writeBytes(ini, "[database]\nconnection=\ntill=甲\n"));
        if (settings == Settings::Password)
            QVERIFY(fixtures::writeBytes(ini, "connection=host=shop password=secret\n"));
        FakeDialogs dialogs;
        ShopMoveCommands commands(dialogs, shop.path());

        QVERIFY(!(import ? commands.importFolder() : commands.exportFolder()));

        QCOMPARE(dialogs.boxes.size(), size_t(1));
        QVERIFY(!dialogs.boxes[0].question);
        const std::string expected = (withProblem ? ShopSettingsFile::PasswordRefusedText() : std::string())
            + ShopMoveCommands::NoDatabaseText();
        QCOMPARE(dialogs.boxes[0].text, expected);
        QVERIFY(dialogs.folderRequests.empty());
    }

    void exportIntoAChosenFolder()
    {
        ShopFolder shop;
        QVERIFY(shop.make());
        QVERIFY(shop.useDatabase(freshDatabase()));
        FakeDialogs dialogs;
        QVERIFY(ShopMoveCommands(dialogs, shop.path()).importFolder());
        QTemporaryDir target;
        dialogs = FakeDialogs();
        dialogs.folderAnswers = {target.path().toStdString()};

        QVERIFY(ShopMoveCommands(dialogs, shop.path()).exportFolder());

        QCOMPARE(dialogs.folderRequests.size(), size_t(1));
        QCOMPARE(dialogs.boxes.size(), size_t(1));
        QCOMPARE(dialogs.boxes[0].icon, MessageIcon::Information);
        QVERIFY2(dialogs.boxes[0].text.find(gbk("导出完成：") + std::to_string(shop.products()) + gbk(" 种商品，2 天的 3 条销售记录"))
                     == 0,
                 gbkToUtf8(dialogs.boxes[0].text).c_str());
        QCOMPARE(dialogs.waitCursorDepth, 0);
        // The folder comes back as it went in.
        for (const QString& name : QDir(shop.dir.path()).entryList({"*.edb", "*.jl"}, QDir::Files))
            QCOMPARE(fixtures::readBytes(QDir(target.path()).filePath(name)), fixtures::readBytes(shop.dir.filePath(name)));
    }

    void exportRefusedOrCancelled_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("folder holding a table") << false;
        QTest::newRow("no folder chosen") << true;
    }
    void exportRefusedOrCancelled()
    {
        QFETCH(bool, cancel);
        ShopFolder shop;
        QVERIFY(shop.make());
        const std::string db = freshDatabase();
        QVERIFY(shop.useDatabase(db));
        {
            PgShopStore store(PgSettings{db});
            QVERIFY(store.add(product(gbk("数据库商品"), "D1")).ok());
        }
        const std::string tableBefore = fixtures::readBytes(shop.table());
        FakeDialogs dialogs;
        if (!cancel)
            dialogs.folderAnswers = {shop.path()};

        QVERIFY(!ShopMoveCommands(dialogs, shop.path()).exportFolder());

        QCOMPARE(dialogs.folderRequests.size(), size_t(1));
        if (cancel) {
            QVERIFY(dialogs.boxes.empty());
        } else {
            QCOMPARE(dialogs.boxes.size(), size_t(1));
            QCOMPARE(dialogs.boxes[0].text, gbk("目标文件夹中已有商品数据库或销售记录，请选择一个空文件夹！"));
            QCOMPARE(dialogs.boxes[0].icon, MessageIcon::Error);
        }
        QCOMPARE(fixtures::readBytes(shop.table()), tableBefore);
    }
};

QTEST_GUILESS_MAIN(TestShopMoveCommands)
#include "tst_shopmovecommands.moc"
