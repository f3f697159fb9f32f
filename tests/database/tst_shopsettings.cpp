// The settings file beside the data, on real files in temporary folders: nothing is created
// until something is set, a password never gets in, and whatever a file holds reads as settings
// or as "no database" with a reason.
#include "ShopSettings.h"

#include "FileBytes.h"
#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

enum class Problem { None, Damaged, Password };

QString iniIn(const QTemporaryDir& dir) { return QString::fromStdString(ShopSettingsFile::PathIn(dir.path().toStdString())); }

} // namespace

Q_DECLARE_METATYPE(Problem)
Q_DECLARE_METATYPE(std::string)

class TestShopSettings : public QObject {
    Q_OBJECT

private slots:
    void readingAFile_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<std::string>("connection");
        QTest::addColumn<std::string>("till");
        QTest::addColumn<Problem>("problem");

        QTest::newRow("no file") << false << std::string() << std::string() << std::string() << Problem::None;
        QTest::newRow("empty file") << true << std::string() << std::string() << std::string() << Problem::None;
        QTest::newRow("keyword string and till")
            << true << std::string("[database]\nconnection=host=shop dbname=orvanto\ntill=前台一号\n")
            << std::string("host=shop dbname=orvanto") << std::string("前台一号") << Problem::None;
        QTest::newRow("CRLF, comments, blanks around =")
            << true << std::string("; edited by hand\r\n[database]\r\n\r\n# the shop server\r\n connection = shop \r\ntill=Kasse 2\r\n")
            << std::string("shop") << std::string("Kasse 2") << Problem::None;
        QTest::newRow("no last line break") << true << std::string("till=甲") << std::string() << std::string("甲")
                                            << Problem::None;
        QTest::newRow("password in the connection")
            << true << std::string("connection=host=shop password=secret\ntill=甲\n") << std::string()
            << std::string("甲") << Problem::Password;
        QTest::newRow("password in a URI") << true << std::string("connection=postgresql://kasse:secret@shop/orvanto\n")
                                           << std::string() << std::string() << Problem::Password;
        QTest::newRow("password line of its own")
            << true << std::string("connection=shop\npassword=secret\ntill=甲\n") << std::string() << std::string("甲")
            << Problem::Password;
        QTest::newRow("GBK bytes, not UTF-8") << true << "till=" + gbk("测试商品") + "\n" << std::string() << std::string()
                                              << Problem::Damaged;
        QTest::newRow("zero bytes") << true << std::string("connection=shop\0\0\0\n", 19) << std::string()
                                    << std::string() << Problem::Damaged;
        QTest::newRow("line without =") << true << std::string("connection=shop\nhost shop\n") << std::string()
                                        << std::string() << Problem::Damaged;
        QTest::newRow("connection twice") << true << std::string("connection=a\nconnection=b\n") << std::string()
                                          << std::string() << Problem::Damaged;
        QTest::newRow("binary junk") << true << std::string("\x89PNG\r\n\x1a\n\xff\xfe", 10) << std::string()
                                     << std::string() << Problem::Damaged;
        QTest::newRow("far too large") << true << "connection=shop\n;" + std::string(100000, 'x') + "\n"
                                       << std::string() << std::string() << Problem::Damaged;
    }
    void readingAFile()
    {
        QFETCH(bool, present);
        QFETCH(std::string, bytes);
        QFETCH(std::string, connection);
        QFETCH(std::string, till);
        QFETCH(Problem, problem);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (present)
            QVERIFY(fixtures::writeBytes(iniIn(dir), bytes));

        const ShopSettingsRead read = ShopSettingsFile::Read(dir.path().toStdString());
        QCOMPARE(read.settings.connection, connection);
        QCOMPARE(read.settings.till, till);
        QCOMPARE(read.settings.usesDatabase(), !connection.empty());
        switch (problem) {
        case Problem::None: QCOMPARE(read.problem, std::string()); break;
        case Problem::Password: QCOMPARE(read.problem, ShopSettingsFile::PasswordRefusedText()); break;
        case Problem::Damaged:
            QVERIFY(read.problem.starts_with(gbk("设置文件 orvanto.ini 无法使用")));
            break;
        }
        // Reading never creates or changes the file.
        QCOMPARE(QFile::exists(iniIn(dir)), present);
        if (present)
            QCOMPARE(fixtures::readBytes(iniIn(dir)), bytes);
    }

    void unreadableFileIsNoDatabase()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(ShopSettingsFile::kFileName)); // a folder where the file goes
        const ShopSettingsRead read = ShopSettingsFile::Read(dir.path().toStdString());
        QVERIFY(!read.settings.usesDatabase());
        QVERIFY(!read.problem.empty());
    }

    void roundTrip_data()
    {
        QTest::addColumn<std::string>("connection");
        QTest::addColumn<std::string>("till");

        QTest::newRow("keywords, TLS") << std::string("host=shop.lan dbname=orvanto user=kasse sslmode=verify-full")
                                       << std::string("前台一号");
        QTest::newRow("service name") << std::string("shop") << std::string("Till 1");
        QTest::newRow("URI with a user") << std::string("postgresql://kasse@shop:5433/orvanto?sslmode=require&connect_timeout=5")
                                         << std::string("二号收银台");
        QTest::newRow("URI with a user and an IPv6 host") << std::string("postgresql://kasse@[::1]:5433/orvanto")
                                                          << std::string("甲");
        QTest::newRow("quoted value naming a password")
            << std::string("dbname='my password=db' options='-c search_path=shop'") << std::string("甲");
        QTest::newRow("several hosts") << std::string("host=a,b port=5432,5433 target_session_attrs=read-write")
                                       << std::string("a,b;c#d=e");
        QTest::newRow("till beyond GBK") << std::string() << std::string("Caisse №2 ☕ レジ１ 𠀀");
        QTest::newRow("till only") << std::string() << std::string("仓库");
        QTest::newRow("connection only") << std::string("dbname=orvanto") << std::string();
    }
    void roundTrip()
    {
        QFETCH(std::string, connection);
        QFETCH(std::string, till);
        QTemporaryDir dir;
        const std::string run = dir.path().toStdString();

        const auto written = ShopSettingsFile::Write(run, ShopSettings{connection, till, {}});
        QVERIFY2(written.ok(), gbkToUtf8(written.error).c_str());
        const ShopSettingsRead read = ShopSettingsFile::Read(run);
        QCOMPARE(read.problem, std::string());
        QCOMPARE(read.settings.connection, connection);
        QCOMPARE(read.settings.till, till);
        QVERIFY(read.settings.others.empty());
        // Only the file itself: the temporary file of the write is gone.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{ShopSettingsFile::kFileName});
    }

    void unknownKeysAreKept()
    {
        QTemporaryDir dir;
        const std::string run = dir.path().toStdString();
        QVERIFY(fixtures::writeBytes(iniIn(dir), "[database]\nconnection=shop\nlayout=wide\ntill=甲\n"));
        ShopSettings s = ShopSettingsFile::Read(run).settings;
        s.till = "乙";
        QVERIFY(ShopSettingsFile::Write(run, s).ok());
        const ShopSettingsRead again = ShopSettingsFile::Read(run);
        QCOMPARE(again.settings.till, std::string("乙"));
        QCOMPARE(again.settings.connection, std::string("shop"));
        QCOMPARE(again.settings.others.size(), size_t(1));
        QCOMPARE(again.settings.others.at(0).first, std::string("layout"));
        QCOMPARE(again.settings.others.at(0).second, std::string("wide"));
    }

    void optionsSetAndClear()
    {
        QTemporaryDir dir;
        const std::string run = dir.path().toStdString();
        ShopSettings s;
        s.setOption("scan", "1");
        s.setOption("scan", "on"); // replaced, not repeated
        s.setOption("lowstock", "5");
        QVERIFY(ShopSettingsFile::Write(run, s).ok());
        ShopSettings again = ShopSettingsFile::Read(run).settings;
        QCOMPARE(again.option("scan"), std::string("on"));
        QCOMPARE(again.option("lowstock"), std::string("5"));
        QCOMPARE(again.option("missing"), std::string());
        QCOMPARE(again.others.size(), size_t(2));
        again.setOption("scan", "");
        QVERIFY(ShopSettingsFile::Write(run, again).ok());
        QCOMPARE(ShopSettingsFile::Read(run).settings.others.size(), size_t(1));
        QVERIFY(fixtures::readBytes(iniIn(dir)).find("scan") == std::string::npos);
    }

    void emptySettingsCreateAndRemoveNothing()
    {
        QTemporaryDir dir;
        const std::string run = dir.path().toStdString();
        QVERIFY(ShopSettingsFile::Write(run, ShopSettings{}).ok());
        QVERIFY(ShopSettingsFile::Write(run, ShopSettings{"  ", "\t", {}}).ok()); // blanks are nothing
        QVERIFY(!QFile::exists(iniIn(dir)));

        QVERIFY(ShopSettingsFile::Write(run, ShopSettings{"shop", "甲", {}}).ok());
        // Clearing the database over an existing file keeps the file and remembers the clearing.
        QVERIFY(ShopSettingsFile::Write(run, ShopSettings{}).ok());
        QVERIFY(QFile::exists(iniIn(dir)));
        const ShopSettingsRead read = ShopSettingsFile::Read(run);
        QVERIFY(!read.settings.usesDatabase());
        QCOMPARE(read.settings.till, std::string());
        QCOMPARE(read.problem, std::string());
    }

    void refusedSettingsWriteNothing_data()
    {
        QTest::addColumn<std::string>("connection");
        QTest::addColumn<std::string>("till");
        QTest::addColumn<bool>("password");

        QTest::newRow("password keyword") << std::string("host=shop password=secret dbname=orvanto") << std::string()
                                          << true;
        QTest::newRow("quoted password, blanks around =")
            << std::string("dbname=orvanto password = 'se cret'") << std::string() << true;
        QTest::newRow("capital keyword") << std::string("PASSWORD=x host=shop") << std::string() << true;
        QTest::newRow("URI user:password") << std::string("postgresql://kasse:secret@shop/orvanto") << std::string()
                                           << true;
        QTest::newRow("URI empty password") << std::string("postgres://kasse:@shop") << std::string() << true;
        QTest::newRow("URI password parameter")
            << std::string("postgresql://shop/orvanto?sslmode=require&password=secret") << std::string() << true;
        QTest::newRow("URI encoded parameter") << std::string("postgresql://shop/orvanto?pass%77ord=secret")
                                               << std::string() << true;
        QTest::newRow("line break smuggling a key") << std::string("shop\npassword=secret") << std::string()
                                                    << false;
        QTest::newRow("till on two lines") << std::string("shop") << std::string("甲\nconnection=evil") << false;
        QTest::newRow("till not UTF-8") << std::string("shop") << gbk("测试商品") << false;
    }
    void refusedSettingsWriteNothing()
    {
        QFETCH(std::string, connection);
        QFETCH(std::string, till);
        QFETCH(bool, password);
        for (const bool earlier : {false, true}) {
            QTemporaryDir dir;
            const std::string run = dir.path().toStdString();
            if (earlier)
                QVERIFY(ShopSettingsFile::Write(run, ShopSettings{"dbname=before", "甲", {}}).ok());
            const std::string before = fixtures::readBytes(iniIn(dir));

            const auto written = ShopSettingsFile::Write(run, ShopSettings{connection, till, {}});
            QCOMPARE(written.status, StoreStatus::Failed);
            if (password) {
                QCOMPARE(written.error, ShopSettingsFile::PasswordRefusedText());
                QCOMPARE(ShopSettingsFile::ConnectionProblem(connection), ShopSettingsFile::PasswordRefusedText());
            } else {
                QVERIFY(!written.error.empty());
            }
            QCOMPARE(QFile::exists(iniIn(dir)), earlier);
            QCOMPARE(fixtures::readBytes(iniIn(dir)), before);
        }
    }

    void passwordAmongOtherKeysIsRefused()
    {
        QTemporaryDir dir;
        const std::string run = dir.path().toStdString();
        const auto written = ShopSettingsFile::Write(run, ShopSettings{"shop", "甲", {{"Password", "secret"}}});
        QCOMPARE(written.status, StoreStatus::Failed);
        QCOMPARE(written.error, ShopSettingsFile::PasswordRefusedText());
        QVERIFY(!QFile::exists(iniIn(dir)));
    }

    void passwordRefusalNamesWherePasswordsGo()
    {
        const QString text = toQString(ShopSettingsFile::PasswordRefusedText());
        QVERIFY(text.contains(QStringLiteral("密码")));
        QVERIFY(text.contains(QStringLiteral("~/.pgpass")));
        QVERIFY(text.contains(QStringLiteral("PGPASSFILE")));
        QVERIFY(text.contains(QStringLiteral("服务文件")));
    }
};

QTEST_GUILESS_MAIN(TestShopSettings)
#include "tst_shopsettings.moc"
