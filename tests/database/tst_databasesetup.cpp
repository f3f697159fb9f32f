// The settings window's logic: a connection test against a real private server (what it finds,
// the server's own reason, a password never tried, a host that does not answer), and saving into
// orvanto.ini on real files: the bytes written, other settings kept, refusals that write nothing.
#include "DatabaseSetup.h"
#include "FileBytes.h"
#include "PgServerFixture.h"
#include "PgShopStore.h"
#include "ShopSamples.h"

#include "Gbk.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ShopSamples;

namespace {

enum class Database { None, Fresh, Opened, Shop, NewerProgram };

QString iniIn(const QTemporaryDir& dir)
{
    return QString::fromStdString(ShopSettingsFile::PathIn(dir.path().toStdString()));
}

} // namespace

Q_DECLARE_METATYPE(Database)
Q_DECLARE_METATYPE(DatabaseSetup::Choice)
Q_DECLARE_METATYPE(std::string)

class TestDatabaseSetup : public QObject {
    Q_OBJECT

private:
    PgServerFixture server_;
    bool serverUp_ = false;
    int databases_ = 0;

    static int64_t tableCount(const std::string& connection)
    {
        PgSession session(PgSettings{connection});
        PgResult r;
        std::string error;
        if (!session.exec("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'", {}, &r, error))
            return -1;
        return r.int8(0, 0);
    }

private slots:
    void initTestCase()
    {
        if (PgServerFixture::available()) {
            serverUp_ = server_.start();
            QVERIFY2(serverUp_, qPrintable(server_.error()));
        }
    }
    void cleanupTestCase() { server_.stop(); }

    void testingAConnection_data()
    {
        QTest::addColumn<Database>("database");
        QTest::addColumn<std::string>("connection"); // for Database::None; otherwise the server's
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("says");            // a part of the text
        QTest::addColumn<QString>("saysNot");         // empty: not checked

        const QString connected = QStringLiteral("连接成功（PostgreSQL 15");
        QTest::newRow("empty database: nothing created")
            << Database::Fresh << std::string() << true << connected + "%还没有本程序的数据表" << QString();
        QTest::newRow("empty database, tables made")
            << Database::Opened << std::string() << true << "数据库中有 0 种商品、0 条销售记录。%导入本机数据" << QString();
        QTest::newRow("a shop's database")
            << Database::Shop << std::string() << true << "数据库中有 2 种商品、1 条销售记录。" << "导入本机数据";
        QTest::newRow("made by a newer program")
            << Database::NewerProgram << std::string() << false << "请先升级本程序" << QString();
        QTest::newRow("no such database")
            << Database::None << std::string("nosuch") << false << "连接失败：%\"nosuch\" does not exist" << QString();
        QTest::newRow("nothing entered") << Database::None << std::string(" \t") << false
                                         << "请填写数据库的连接字符串或服务名。" << QString();
        // An address nobody answers at: the limit ends it, and the test takes no longer.
        QTest::newRow("unreachable host") << Database::None << std::string("host=192.0.2.1 dbname=orvanto") << false
                                          << "连接失败：" << QString();
    }
    void testingAConnection()
    {
        QFETCH(Database, database);
        QFETCH(std::string, connection);
        QFETCH(bool, ok);
        QFETCH(QString, says);
        QFETCH(QString, saysNot);
        if (!serverUp_ && (database != Database::None || connection == "nosuch"))
            QSKIP("no PostgreSQL server for this run (postgresql-15)");

        if (database == Database::None) {
            if (connection == "nosuch")
                connection = server_.connectionString("nosuch");
        } else {
            connection = server_.createDatabase("setup" + std::to_string(++databases_));
            PgShopStore store(PgSettings{connection}, "till-1");
            if (database != Database::Fresh)
                QVERIFY(store.open().ok());
            if (database == Database::Shop) {
                const int32_t bookmark = store.add(product(gbk("测试商品"), "K001")).value;
                QVERIFY(store.add(product(gbk("测试商品"), "K002")).ok());
                QVERIFY(store.sell(saleOf(bookmark, 1)).ok());
            }
            std::string error;
            if (database == Database::NewerProgram)
                QVERIFY(store.session().exec("UPDATE orvanto_schema SET version = 99", error));
        }
        const int64_t tablesBefore = database == Database::None ? 0 : tableCount(connection);

        const ConnectionTest test = TestConnection(connection, 1);

        QCOMPARE(test.ok, ok);
        const QString text = toQString(test.text);
        const QStringList pieces = says.split('%');
        qsizetype at = 0;
        for (const QString& piece : pieces) {
            at = text.indexOf(piece, at);
            QVERIFY2(at >= 0, qPrintable(text));
        }
        if (!saysNot.isEmpty())
            QVERIFY2(!text.contains(saysNot), qPrintable(text));
        if (database != Database::None)
            QCOMPARE(tableCount(connection), tablesBefore); // looking creates nothing
    }

    // A password is refused before anything is tried: the host here would not answer.
    void aPasswordIsNeverTried_data()
    {
        QTest::addColumn<std::string>("connection");
        QTest::newRow("keyword") << std::string("host=192.0.2.1 dbname=orvanto password=secret");
        QTest::newRow("URI") << std::string("postgresql://shop:secret@192.0.2.1/orvanto");
    }
    void aPasswordIsNeverTried()
    {
        QFETCH(std::string, connection);
        const ConnectionTest test = TestConnection(connection, 60);
        QVERIFY(!test.ok);
        QCOMPARE(test.text, ShopSettingsFile::PasswordRefusedText());
    }

    void saving_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<std::string>("before");
        QTest::addColumn<DatabaseSetup::Choice>("choice");
        QTest::addColumn<std::string>("connection");
        QTest::addColumn<std::string>("till");
        QTest::addColumn<std::string>("refusal"); // GBK; empty: saved
        QTest::addColumn<bool>("presentAfter");
        QTest::addColumn<std::string>("after");

        using C = DatabaseSetup::Choice;
        const std::string shopFile = "[database]\nconnection=host=shop dbname=orvanto\ntill=甲\nlowstock=5\n";
        QTest::newRow("folder, nothing set: no file")
            << false << std::string() << C::Folder << std::string() << std::string() << std::string() << false
            << std::string();
        QTest::newRow("folder ignores a typed connection")
            << false << std::string() << C::Folder << std::string("host=shop") << std::string() << std::string()
            << false << std::string();
        QTest::newRow("database and till")
            << false << std::string() << C::Database << std::string("host=shop dbname=orvanto") << std::string("前台一号")
            << std::string() << true << std::string("[database]\nconnection=host=shop dbname=orvanto\ntill=前台一号\n");
        QTest::newRow("service name, blanks trimmed")
            << false << std::string() << C::Database << std::string("  shop ") << std::string(" 二号 ") << std::string()
            << true << std::string("[database]\nconnection=shop\ntill=二号\n");
        QTest::newRow("folder over a file clears the connection, keeps the rest")
            << true << shopFile << C::Folder << std::string("host=shop dbname=orvanto") << std::string("甲")
            << std::string() << true << std::string("[database]\nconnection=\ntill=甲\nlowstock=5\n");
        QTest::newRow("another database, other settings kept")
            << true << shopFile << C::Database << std::string("service=other") << std::string("乙") << std::string()
            << true << std::string("[database]\nconnection=service=other\ntill=乙\nlowstock=5\n");
        QTest::newRow("password refused, file untouched")
            << true << shopFile << C::Database << std::string("host=shop password=secret") << std::string("甲")
            << ShopSettingsFile::PasswordRefusedText() << true << shopFile;
        QTest::newRow("password in a URI refused, no file made")
            << false << std::string() << C::Database << std::string("postgres://a:b@shop/orvanto") << std::string()
            << ShopSettingsFile::PasswordRefusedText() << false << std::string();
        QTest::newRow("database without a connection refused")
            << true << shopFile << C::Database << std::string(" ") << std::string("甲")
            << gbk("请填写数据库的连接字符串或服务名。") << true << shopFile;
        QTest::newRow("till on two lines refused")
            << false << std::string() << C::Database << std::string("shop") << std::string("a\nb")
            << gbk("收银台名称只能是一行文字。") << false << std::string();
    }
    void saving()
    {
        QFETCH(bool, present);
        QFETCH(std::string, before);
        QFETCH(DatabaseSetup::Choice, choice);
        QFETCH(std::string, connection);
        QFETCH(std::string, till);
        QFETCH(std::string, refusal);
        QFETCH(bool, presentAfter);
        QFETCH(std::string, after);
        QTemporaryDir dir;
        if (present)
            QVERIFY(fixtures::writeBytes(iniIn(dir), before));

        const StoreResult<> saved = DatabaseSetup(dir.path().toStdString()).save(choice, connection, till);

        QCOMPARE(saved.ok(), refusal.empty());
        QCOMPARE(saved.error, refusal);
        QCOMPARE(QFile::exists(iniIn(dir)), presentAfter);
        QCOMPARE(fixtures::readBytes(iniIn(dir)), after);
    }

    // The window may stay open while something else saves a setting: saving keeps it.
    void savingKeepsWhatWasSavedMeanwhile()
    {
        QTemporaryDir dir;
        QVERIFY(fixtures::writeBytes(iniIn(dir), "connection=shop\n"));
        const DatabaseSetup setup(dir.path().toStdString());
        QCOMPARE(setup.choice(), DatabaseSetup::Choice::Database);
        QCOMPARE(setup.connection(), std::string("shop"));
        QVERIFY(fixtures::writeBytes(iniIn(dir), "connection=shop\nbackup=daily\n"));

        QVERIFY(setup.save(DatabaseSetup::Choice::Database, "shop", "").ok());

        QCOMPARE(fixtures::readBytes(iniIn(dir)), std::string("[database]\nconnection=shop\ntill=\nbackup=daily\n"));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseSetup)
#include "tst_databasesetup.moc"
