// The PostgreSQL product store on a real private server: schema set-up, the editor's duplicate
// rule under concurrent tills, sales that lose nothing, the search rule, days, notifications,
// the folder round trip byte for byte, and a server that stops or freezes mid-operation.
#include "PgChangeListener.h"
#include "FileBytes.h"
#include "PgServerFixture.h"
#include "PgShopStore.h"
#include "ShopRules.h"
#include "ShopSamples.h"
#include "ShopTransfer.h"

#include "Conversions.h"
#include "Gbk.h"
#include "RecordStore.h"
#include "Resources.h"
#include "SalesDayFile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <latch>
#include <limits>
#include <set>
#include <thread>

using namespace ShopSamples;

namespace {

class FixedClock : public Clock {
public:
    LocalDateTime time{2016, 5, 1, 9, 7, 3};
    LocalDateTime now() const override { return time; }
};

QByteArray hexOf(const std::string& bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size())).toHex(' ');
}

} // namespace

class TestPgShopStore : public QObject {
    Q_OBJECT

private:
    PgServerFixture server_;
    int databases_ = 0;

    PgSettings settings(const std::string& connection) { return PgSettings{connection}; }
    // A fresh empty database for one test.
    std::string freshDatabase()
    {
        return server_.createDatabase("shop" + std::to_string(++databases_));
    }
    static int64_t count(PgShopStore& store, const std::string& sql)
    {
        PgResult r;
        std::string error;
        if (!store.session().exec(sql, {}, &r, error))
            qWarning("%s", error.c_str());
        return r.rows() ? r.int8(0, 0) : -1;
    }

private slots:
    void initTestCase()
    {
        if (!PgServerFixture::available())
            QSKIP("the PostgreSQL server binaries are not installed (postgresql-15)");
        QVERIFY2(server_.start(), qPrintable(server_.error()));
    }
    void cleanupTestCase() { server_.stop(); }

    void schemaIsCreatedOnceAndKept()
    {
        const std::string db = freshDatabase();
        PgShopStore first(settings(db));
        QVERIFY(first.open().ok());
        QVERIFY(first.searchIndexed()); // postgresql-contrib brings pg_trgm
        const int32_t bookmark = first.add(product(gbk("测试商品"), "K001")).value;
        // Opening again, from this and another connection, changes nothing and loses nothing.
        QVERIFY(first.open().ok());
        PgShopStore second(settings(db));
        QVERIFY(second.open().ok());
        QCOMPARE(count(second, "SELECT count(*) FROM orvanto_schema"), qint64(1));
        QCOMPARE(count(second, "SELECT max(version)::bigint FROM orvanto_schema"), qint64(PgShopStore::kSchemaVersion));
        const auto rows = second.allRows();
        QVERIFY(rows.ok());
        QCOMPARE(rows.value.size(), size_t(1));
        QCOMPARE(rows.value[0].bookmark, bookmark);
    }

    void refusesNewerSchema()
    {
        const std::string db = freshDatabase();
        PgShopStore store(settings(db));
        QVERIFY(store.open().ok());
        std::string error;
        QVERIFY(store.session().exec("UPDATE orvanto_schema SET version = 99", error));
        const StoreResult<> r = store.open();
        QCOMPARE(r.status, StoreStatus::Failed);
        QCOMPARE(r.error, gbk("数据库由更新版本的程序建立，请先升级本程序！"));
    }

    // The values a product keeps are the folder table's: the same input through AddRecord.
    void keepsWhatAFolderTableKeeps_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("stock");
        QTest::newRow("plain") << QByteArray(gbk("测试商品").c_str()) << 25.0 << 100.0;
        QTest::newRow("24 bytes cut to 20") << QByteArray(gbk("一二三四五六七八九十十一").c_str()) << 1.0 << 1.0;
        QTest::newRow("cut inside a character") << QByteArray(("A" + gbk("一二三四五六七八九十")).c_str()) << 1.0 << 1.0;
        QTest::newRow("zero byte ends the text") << QByteArray("ab\0cd", 5) << 1.0 << 1.0;
        QTest::newRow("price to single precision") << QByteArray("p") << 12.345678 << 7.9;
        QTest::newRow("negative stock truncated") << QByteArray("n") << -0.1 << -3.9;
        QTest::newRow("stock wraps in 32 bits") << QByteArray("w") << 1e39 << 4294967296.0 + 5;
        QTest::newRow("stock beyond int32") << QByteArray("b") << 3.4e38 << 2147483648.0;
    }
    void keepsWhatAFolderTableKeeps()
    {
        QFETCH(QByteArray, name);
        QFETCH(double, price);
        QFETCH(double, stock);
        const std::string nameBytes(name.constData(), size_t(name.size()));
        QTemporaryDir folder;
        const std::string table = QDir(folder.path()).filePath("t.edb").toStdString();
        QVERIFY(fixtures::writeBytes(QString::fromStdString(table), ProductSeedFile()));
        RecordStore records;
        QVERIFY(records.OpenTable(table, ""));
        QVERIFY(records.AddRecord({FieldValue::text(nameBytes), FieldValue::text("K1"), FieldValue::doubleValue(price),
                                   FieldValue::text("u"), FieldValue::doubleValue(stock), FieldValue::text("r")}));
        QVERIFY(records.GoToRecord(records.RecordCount()));

        PgShopStore store(settings(freshDatabase()));
        const auto added = store.add(NewProduct{nameBytes, "K1", price, "u", stock, "r"});
        QVERIFY2(added.ok(), added.error.c_str());
        const ProductRow row = store.allRows().value.at(0);
        QCOMPARE(hexOf(row.name), hexOf(records.ReadField(1).bytes));
        QCOMPARE(row.price, float(records.ReadField(3).real));
        QCOMPARE(row.stock, int32_t(records.ReadField(5).integer));
    }

    // The editor's rule: trimmed input name + item number against the stored texts, not a
    // constraint; refusals write nothing.
    void duplicateRule_data()
    {
        QTest::addColumn<bool>("modify");  // modify the first product instead of adding
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("refused");
        addDuplicateCases([](const char* name) -> QTestData& { return QTest::newRow(name); });
    }
    void duplicateRule()
    {
        QFETCH(bool, modify);
        QFETCH(QString, name);
        QFETCH(QString, item);
        QFETCH(bool, refused);
        PgShopStore store(settings(freshDatabase()));
        int32_t first = 0;
        for (const NewProduct& p : duplicateCatalogue()) {
            const auto added = store.add(p);
            QVERIFY(added.ok());
            first = first ? first : added.value;
        }
        const auto before = store.allRows().value;

        const std::string n = *fromQString(name), i = *fromQString(item);
        StoreStatus status;
        if (modify) {
            ProductChange change;
            change.name = n;
            change.itemNumber = i;
            status = store.modify(first, change).status;
        } else {
            status = store.add(product(n, i)).status;
        }
        QCOMPARE(status, refused ? StoreStatus::Duplicate : StoreStatus::Ok);
        if (refused)
            QVERIFY(store.allRows().value == before);
    }

    void modifyKeepsAbsentFields()
    {
        PgShopStore store(settings(freshDatabase()));
        const int32_t b = store.add(NewProduct{gbk("测试商品"), "K001", 25, gbk("个"), 100, gbk("T恤")}).value;
        ProductChange change;
        change.price = 12.345678;
        QVERIFY(store.modify(b, change).ok());
        ProductRow row = store.allRows().value.at(0);
        QCOMPARE(row.price, 12.345678f);
        QCOMPARE(row.name, gbk("测试商品"));
        QCOMPARE(row.itemNumber, std::string("K001"));
        QCOMPARE(row.unit, gbk("个"));
        QCOMPARE(row.stock, 100);
        QCOMPARE(row.remarks, gbk("T恤"));
        // The name alone is checked with the stored item number.
        QVERIFY(store.add(product(gbk("其他"), "K001")).ok());
        change = {};
        change.name = gbk("其他");
        QCOMPARE(store.modify(b, change).status, StoreStatus::Duplicate);
    }

    void twoTillsAddingTheSameProductOneWins()
    {
        const std::string db = freshDatabase();
        PgShopStore a(settings(db)), b(settings(db));
        QVERIFY(a.open().ok() && b.open().ok());
        for (int round = 0; round < 20; ++round) {
            const NewProduct p = product(gbk("并发商品"), "P" + std::to_string(round));
            std::latch go(2);
            StoreStatus ra{}, rb{};
            std::thread ta([&] { go.arrive_and_wait(); ra = a.add(p).status; });
            std::thread tb([&] { go.arrive_and_wait(); rb = b.add(p).status; });
            ta.join();
            tb.join();
            QCOMPARE(int(ra == StoreStatus::Ok) + int(rb == StoreStatus::Ok), 1);
            QCOMPARE(int(ra == StoreStatus::Duplicate) + int(rb == StoreStatus::Duplicate), 1);
        }
        QCOMPARE(a.allRows().value.size(), size_t(20));
    }

    void concurrentSalesLoseNothing()
    {
        const std::string db = freshDatabase();
        PgShopStore setup(settings(db));
        const int32_t b = setup.add(product(gbk("测试商品"), "K001", 25, 5000)).value;
        constexpr int tills = 4, sales = 150;
        std::vector<std::vector<int32_t>> seen(tills);
        std::atomic<int> failures{0};
        std::latch go(tills);
        std::vector<std::thread> threads;
        for (int t = 0; t < tills; ++t) {
            threads.emplace_back([&, t] {
                PgShopStore till(settings(db), "till-" + std::to_string(t));
                go.arrive_and_wait();
                for (int i = 0; i < sales; ++i) {
                    const auto r = till.sell(saleOf(b, 1));
                    if (r.ok())
                        seen[size_t(t)].push_back(r.value);
                    else
                        ++failures;
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(setup.allRows().value.at(0).stock, 5000 - tills * sales);
        QCOMPARE(setup.dayLines("2016-05-01").value.size(), size_t(tills * sales));
        // Every sale saw its own stock: none was computed from a stale value.
        std::set<int32_t> distinct;
        for (const auto& v : seen)
            distinct.insert(v.begin(), v.end());
        QCOMPARE(distinct.size(), size_t(tills * sales));
    }

    void saleArithmeticIsTheFolders_data()
    {
        QTest::addColumn<int>("stock");
        QTest::addColumn<int>("quantity");
        QTest::newRow("plain") << 100 << 1;
        QTest::newRow("beyond the stock") << 100 << 101;
        QTest::newRow("returned goods") << 5 << -3;
        QTest::newRow("wraps below") << std::numeric_limits<int32_t>::min() << 1;
        QTest::newRow("wraps above") << std::numeric_limits<int32_t>::max() << -1;
    }
    void saleArithmeticIsTheFolders()
    {
        QFETCH(int, stock);
        QFETCH(int, quantity);
        PgShopStore store(settings(freshDatabase()));
        const int32_t b = store.add(product("x", "y", 1, stock)).value;
        const auto r = store.sell(saleOf(b, quantity));
        QVERIFY2(r.ok(), r.error.c_str());
        QCOMPARE(r.value, StockAfterSale(stock, quantity));
        QCOMPARE(store.allRows().value.at(0).stock, r.value);
    }

    void deletedProductRefusesEverything()
    {
        const std::string db = freshDatabase();
        PgShopStore a(settings(db)), b(settings(db));
        const int32_t id = a.add(product(gbk("测试商品"), "K001")).value;
        QVERIFY(b.remove(id).ok()); // another till deletes it
        QCOMPARE(a.sell(saleOf(id, 1)).status, StoreStatus::NotFound);
        ProductChange change;
        change.stock = 5;
        QCOMPARE(a.modify(id, change).status, StoreStatus::NotFound);
        QCOMPARE(a.remove(id).status, StoreStatus::NotFound);
        // No line without its decrement.
        QVERIFY(a.days().value.empty());
        QCOMPARE(count(a, "SELECT count(*) FROM sales_lines"), qint64(0));
        QVERIFY(a.allRows().value.empty());
    }

    void searchFollowsTheFolderRule_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QStringList>("expected"); // remarks of the matching products, in order
        addSearchCases([](const char* name) -> QTestData& { return QTest::newRow(name); });
    }
    void searchFollowsTheFolderRule()
    {
        QFETCH(QByteArray, key);
        QFETCH(QStringList, expected);
        static std::string db;
        static std::vector<ProductRow> all;
        if (db.empty()) {
            db = freshDatabase();
            PgShopStore setup(settings(db));
            int n = 0;
            for (const auto& [name, item] : searchCatalogue())
                QVERIFY(setup.add(product(name, item, 1, 1, "r" + std::to_string(++n))).ok());
            all = setup.allRows().value;
        }
        const std::string k(key.constData(), size_t(key.size()));
        PgShopStore store(settings(db));
        const auto found = store.search(k);
        QVERIFY2(found.ok(), found.error.c_str());
        QStringList tags;
        for (const ProductRow& row : found.value)
            tags << QString::fromStdString(row.remarks);
        QCOMPARE(tags, expected);
        std::vector<ProductRow> byRule;
        for (const ProductRow& row : all)
            if (KeyOccursIn(row, k))
                byRule.push_back(row);
        QVERIFY(found.value == byRule);
    }

    void daysLinesAndDeletingADay()
    {
        PgShopStore store(settings(freshDatabase()));
        const int32_t b = store.add(product(gbk("测试商品"), "K001", 25, 100)).value;
        Sale odd = saleOf(b, 2, "2016-05-02");
        odd.texts[0] = "aqwerdesfdb"; // a customer holding the mark reads back as six pieces
        odd.texts[3] = "";
        QVERIFY(store.sell(saleOf(b, 1, "2016-05-02")).ok());
        QVERIFY(store.sell(saleOf(b, 3, "2016-04-30")).ok());
        QVERIFY(store.sell(odd).ok());
        QCOMPARE(store.days().value, (std::vector<std::string>{"2016-04-30", "2016-05-02"}));
        const DayLines lines = store.dayLines("2016-05-02").value;
        QCOMPARE(lines.size(), size_t(2));
        const SaleTexts plain = saleOf(b, 1).texts;
        QCOMPARE(lines[0], (std::vector<std::string>(plain.begin(), plain.end())));
        QCOMPARE(lines[1], (std::vector<std::string>{"a", "b", odd.texts[1], odd.texts[2], "", odd.texts[4]}));
        QVERIFY(store.dayLines("2016-05-03").value.empty());
        QVERIFY(store.deleteDay("2016-05-02").ok());
        QCOMPARE(store.days().value, std::vector<std::string>{"2016-04-30"});
        QVERIFY(store.deleteDay("2016-05-02").ok());
        QCOMPARE(store.allRows().value.at(0).stock, 100 - 1 - 3 - 2); // the stock is not given back
    }

    void changesReachAnotherConnection()
    {
        const std::string db = freshDatabase();
        PgShopStore till(settings(db));
        QVERIFY(till.open().ok());
        PgChangeListener other(settings(db));
        QSignalSpy changed(&other, &PgChangeListener::changed);
        QSignalSpy ready(&other, &PgChangeListener::ready);
        QVERIFY(other.start());
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 10000);
        const int32_t b = till.add(product("a", "b")).value;
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("products %1").arg(b));
        QVERIFY(till.sell(saleOf(b, 1)).ok());
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 10000);
        QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("sale %1").arg(b));
        // A refused write notifies nobody.
        QCOMPARE(till.add(product("a", "b")).status, StoreStatus::Duplicate);
        QVERIFY(till.deleteDay("2016-05-01").ok());
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 3, 10000);
        QCOMPARE(changed.at(2).at(0).toString(), QStringLiteral("sales"));
    }

    void listenerReportsALostServer()
    {
        const std::string db = freshDatabase();
        PgChangeListener listener(settings(db));
        QSignalSpy lost(&listener, &PgChangeListener::lost);
        QSignalSpy ready(&listener, &PgChangeListener::ready);
        QVERIFY(listener.start());
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 10000);
        PgShopStore admin(settings(server_.connectionString("postgres")));
        std::string error;
        QVERIFY(admin.session().exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                     " WHERE query LIKE 'LISTEN%' AND datname = '" + db.substr(db.rfind('=') + 1) + "'",
                                     error));
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 10000);
        QVERIFY(!listener.listening());
        QVERIFY(listener.start()); // and it comes back on request
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, 10000);
    }

    // Connecting never waits on the window thread: a frozen server ends in lost(), in time.
    void listenerConnectsWithoutBlocking()
    {
        PgSettings quick{freshDatabase()};
        quick.connectTimeoutSeconds = 1;
        PgChangeListener listener(quick);
        QSignalSpy lost(&listener, &PgChangeListener::lost);
        QSignalSpy ready(&listener, &PgChangeListener::ready);
        server_.freeze(true);
        const bool started = listener.start();
        const bool readyAtOnce = !ready.isEmpty();
        QTest::qWait(1500);
        server_.freeze(false);
        QVERIFY(started);
        QVERIFY(!readyAtOnce);
        QCOMPARE(ready.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 10000);
        QVERIFY(listener.start());
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 10000);
    }

    void folderRoundTripIsByteForByte()
    {
        QTemporaryDir folder;
        const QString tablePath = QDir(folder.path()).filePath(QString::fromUtf8(kProductTableFileName));
        QVERIFY(fixtures::writeBytes(tablePath, ProductSeedFile())); // hidden bytes after short remarks
        {
            RecordStore records;
            QVERIFY(records.OpenTable(tablePath.toStdString(), ""));
            auto add = [&](const std::string& name, float price, int32_t stock) {
                return records.AddRecord({FieldValue::text(name), FieldValue::text("K"), FieldValue::floatValue(price),
                                          FieldValue::text(gbk("个")), FieldValue::intValue(stock), FieldValue::text("")});
            };
            QVERIFY(add("A" + gbk("一二三四五六七八九十"), 0.1f, std::numeric_limits<int32_t>::min()));
            QVERIFY(add("x\x80y", -0.0f, -1));
            QVERIFY(add("denormal", 1e-45f, std::numeric_limits<int32_t>::max()));
            QVERIFY(add("largest", 3.4028235e38f, 0));
            QVERIFY(add("rounded", 16777216.0f, 7));
            QVERIFY(add("last", 2.5f, 1));
            // A purged gap in the ids, and the last id purged too: the next id lies beyond them.
            QVERIFY(records.GoToBookmark(17) && records.DeleteRecord());
            QVERIFY(records.GoToBookmark(25) && records.DeleteRecord());
            QVERIFY(records.PurgeDeleted());
        }
        FixedClock clock;
        SalesDayFile days(folder.path().toStdString(), clock);
        QVERIFY(days.AppendSalesLine(gbk("零售客户"), gbk("测试商品 - K001"), gbk("25 元"), "1", gbk("25 元")));
        QVERIFY(days.AppendSalesLine("aqwerdesfdb", gbk("测试商品 - K002"), "", "", gbk("0 元")));
        clock.time.day = 2;
        QVERIFY(days.AppendSalesLine(gbk("零售客户"), "x\x80y - K", "1", "-3", "-3"));
        // A hand-written line of two pieces without its last mark, in an otherwise usual file.
        QVERIFY(fixtures::writeBytes(QDir(folder.path()).filePath("2016-05-03.jl"), "a qwerdesfd b\r\n"));

        const std::string db = freshDatabase();
        PgShopStore store(settings(db));
        const auto imported = ImportFolder(store, folder.path().toStdString());
        QVERIFY2(imported.ok(), imported.error.c_str());
        QCOMPARE(imported.value.products, 8);
        QCOMPARE(imported.value.days, 3);
        QCOMPARE(imported.value.lines, 4);
        QVERIFY(imported.value.reshapedDays.empty());

        // Both stores show the same data.
        {
            RecordStore records;
            QVERIFY(records.OpenTable(tablePath.toStdString(), ""));
            const auto rows = store.allRows().value;
            QCOMPARE(int(rows.size()), records.RecordCount());
            for (int i = 0; i < records.RecordCount(); ++i) {
                QVERIFY(records.GoToRecord(i + 1));
                QCOMPARE(rows[size_t(i)].bookmark, records.GetBookmark());
                QCOMPARE(hexOf(rows[size_t(i)].name), hexOf(records.ReadField(1).bytes));
                QCOMPARE(rows[size_t(i)].stock, int32_t(records.ReadField(5).integer));
            }
        }
        for (const char* day : {"2016-05-01", "2016-05-02", "2016-05-03"})
            QCOMPARE(store.dayLines(day).value, ReadSalesDay(QDir(folder.path()).filePath(QString(day) + ".jl").toStdString()));

        QTemporaryDir back;
        const auto exported = ExportFolder(store, back.path().toStdString());
        QVERIFY2(exported.ok(), exported.error.c_str());
        QCOMPARE(QDir(back.path()).entryList(QDir::Files), QDir(folder.path()).entryList(QDir::Files));
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
            QCOMPARE(hexOf(fixtures::readBytes(QDir(back.path()).filePath(name))), hexOf(fixtures::readBytes(QDir(folder.path()).filePath(name))));

        // The database goes on where the folder left off: purged ids are never given again.
        QCOMPARE(store.add(product("new", "N")).value, 26);
        // A second import would mix two shops.
        const auto again = ImportFolder(store, folder.path().toStdString());
        QCOMPARE(again.status, StoreStatus::Failed);
        QCOMPARE(again.error, gbk("数据库中已有数据，只能导入到空的数据库！"));
        QCOMPARE(store.allRows().value.size(), size_t(9));
        // Nothing is written over an existing folder.
        QCOMPARE(ExportFolder(store, folder.path().toStdString()).status, StoreStatus::Failed);
    }

    // Day files the program would not have written: their lines read the same from the database,
    // and the import names them, since the way back gives the program's own layout.
    void importKeepsTheLinesOfOddDayFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("reshaped");
        const QByteArray line = "c" "qwerdesfd" "p" "qwerdesfd" "1" "qwerdesfd" "2" "qwerdesfd" "3" "qwerdesfd";
        QTest::newRow("as appends write it") << line + "\r\n\r\n" + line + "\r\n" << false;
        QTest::newRow("a text holding the mark") << "aqwerdesfd" + line + "\r\n" << false;
        QTest::newRow("no last line break") << line + "\r\n" + line << true;
        QTest::newRow("appended to an empty file") << "\r\n" + line + "\r\n" << true;
        QTest::newRow("zero byte") << line + "\r\n" + QByteArray("\0", 1) + "x\r\n" << true;
        QTest::newRow("no line at all") << QByteArray() << true;
    }
    void importKeepsTheLinesOfOddDayFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, reshaped);
        QTemporaryDir folder;
        QVERIFY(fixtures::writeBytes(QDir(folder.path()).filePath(QString::fromUtf8(kProductTableFileName)), ProductSeedFile()));
        const QString dayPath = QDir(folder.path()).filePath("2016-05-01.jl");
        QVERIFY(fixtures::writeBytes(dayPath, file.toStdString()));
        PgShopStore store(settings(freshDatabase()));
        const auto imported = ImportFolder(store, folder.path().toStdString());
        QVERIFY2(imported.ok(), imported.error.c_str());
        QCOMPARE(imported.value.reshapedDays.size(), size_t(reshaped ? 1 : 0));
        QCOMPARE(store.dayLines("2016-05-01").value, ReadSalesDay(dayPath.toStdString()));
        if (!reshaped) {
            QTemporaryDir back;
            QVERIFY(ExportFolder(store, back.path().toStdString()).ok());
            QCOMPARE(hexOf(fixtures::readBytes(QDir(back.path()).filePath("2016-05-01.jl"))), hexOf(file.toStdString()));
        }
    }

    void changedProductsExportAsAFolderModifyWrites()
    {
        QTemporaryDir folder;
        const QString tablePath = QDir(folder.path()).filePath(QString::fromUtf8(kProductTableFileName));
        QVERIFY(fixtures::writeBytes(tablePath, ProductSeedFile()));
        PgShopStore store(settings(freshDatabase()));
        QVERIFY(ImportFolder(store, folder.path().toStdString()).ok());
        ProductChange change;
        change.remarks = "A";
        QVERIFY(store.modify(16, change).ok());
        QVERIFY(store.sell(saleOf(17, 5)).ok());
        {
            RecordStore records;
            QVERIFY(records.OpenTable(tablePath.toStdString(), ""));
            QVERIFY(records.GoToBookmark(16));
            QVERIFY(records.ModifyRecord({{}, {}, {}, {}, {}, FieldValue::text("A")}));
            QVERIFY(records.GoToBookmark(17));
            QVERIFY(records.ModifyRecord({{}, {}, {}, {}, FieldValue::doubleValue(200 - 5), {}}));
        }
        QTemporaryDir back;
        QVERIFY(ExportFolder(store, back.path().toStdString()).ok());
        QCOMPARE(hexOf(fixtures::readBytes(QDir(back.path()).filePath(QString::fromUtf8(kProductTableFileName)))),
                 hexOf(fixtures::readBytes(tablePath)));
    }

    void serverStoppedDuringASaleLeavesNothingHalfDone()
    {
        const std::string db = freshDatabase();
        PgShopStore till(settings(db));
        const int32_t b = till.add(product(gbk("测试商品"), "K001", 25, 10)).value;
        // Another session holds the product, so the sale is inside its transaction, waiting.
        PgSession holder(settings(db));
        std::string error;
        QVERIFY(holder.exec("BEGIN", error));
        QVERIFY(holder.exec("SELECT stock FROM products WHERE id = " + std::to_string(b) + " FOR UPDATE", error));
        StoreResult<int32_t> sold;
        std::thread sale([&] { sold = till.sell(saleOf(b, 1)); });
        PgSession watcher(settings(db));
        auto saleWaits = [&] {
            PgResult r;
            std::string e;
            return watcher.exec("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'", {}, &r, e)
                && r.int8(0, 0) == 1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(saleWaits(), 10000);
        server_.stop();
        sale.join();
        QCOMPARE(sold.status, StoreStatus::Failed);
        QVERIFY(!sold.error.empty());
        QVERIFY2(server_.restart(), qPrintable(server_.error()));

        // The next action connects again; the sale left neither its decrement nor its line.
        const auto rows = till.allRows();
        QVERIFY2(rows.ok(), rows.error.c_str());
        QCOMPARE(rows.value.at(0).stock, 10);
        QVERIFY(till.days().value.empty());
        QVERIFY(till.sell(saleOf(b, 1)).ok());
    }

    void frozenServerGivesAnErrorNotAHang()
    {
        const std::string db = freshDatabase();
        PgSettings quick = settings(db);
        quick.connectTimeoutSeconds = 2;
        quick.statementTimeoutMs = 1000;
        PgShopStore till(quick);
        const int32_t b = till.add(product(gbk("测试商品"), "K001", 25, 10)).value;
        server_.freeze(true);
        const auto sold = till.sell(saleOf(b, 1));
        PgShopStore newcomer(quick);
        const auto opened = newcomer.open();
        server_.freeze(false);
        QCOMPARE(sold.status, StoreStatus::Failed);
        QCOMPARE(opened.status, StoreStatus::Failed);
        const auto rows = till.allRows();
        QVERIFY2(rows.ok(), rows.error.c_str());
        QCOMPARE(rows.value.at(0).stock, 10);
        QVERIFY(till.days().value.empty());
    }

    void unreachableServerIsAFailure()
    {
        PgSettings nowhere{server_.connectionString("no_such_database")};
        PgShopStore till(nowhere);
        const auto r = till.allRows();
        QCOMPARE(r.status, StoreStatus::Failed);
        QVERIFY(QByteArray::fromStdString(gbkToUtf8(r.error)).startsWith("无法连接数据库服务器："));
        QVERIFY(QByteArray::fromStdString(gbkToUtf8(r.error)).contains("no_such_database"));
    }
};

QTEST_GUILESS_MAIN(TestPgShopStore)
#include "tst_pgshopstore.moc"
