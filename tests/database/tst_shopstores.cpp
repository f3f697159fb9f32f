// The same behaviour asked of both product stores: every case runs once on a folder (a real
// product table and day files in a temporary directory) and once on a private PostgreSQL server,
// with the same expectations, and one script runs on both with every result compared. On a
// folder, the store leaves the same bytes as the windows' own sale and deletion.
#include "FolderCodec.h"
#include "FolderShopStore.h"
#include "PgServerFixture.h"
#include "PgShopStore.h"
#include "ShopSamples.h"

#include "ProductDeletion.h"
#include "SalesFixture.h"
#include "SalesOutbound.h"

#include "Gbk.h"
#include "ProductTable.h"
#include "RecordStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

using namespace ShopSamples;

namespace {

// Copies by size rather than up to the first zero byte, so a name such as the five bytes "ab\0cd"
// reaches the store whole and the store's own cut to "ab" is what gets tested.
std::string stringOf(const QByteArray& b)
{
    return std::string(b.constData(), size_t(b.size()));
}

// Keeps the rows' order, so a search result can be checked as an ordered list of the remark tags
// the products were given when added.
std::vector<std::string> remarksOf(const std::vector<ProductRow>& rows)
{
    std::vector<std::string> out;
    for (const ProductRow& row : rows)
        out.push_back(row.remarks);
    return out;
}

// One empty shop of either kind.
class Shop {
public:
    // openShop hands out a FolderShop or DatabaseShop through a std::unique_ptr<Shop>, so deleting
    // through the base must reach the derived destructor that frees the folder, table and store.
    virtual ~Shop() = default;
    virtual ShopStore& store() = 0;
};

// Each instance owns a fresh temporary folder that is removed when the shop is destroyed. Members
// are destroyed in reverse order, so store_ goes before the records_ it refers to, and both go
// before the folder they use.
class FolderShop : public Shop {
public:
    // Must succeed before store() is called, since store_ stays null until the table opens. On any
    // failure it returns false, so openShop gives nullptr and the case fails at QVERIFY(shop).
    bool open()
    {
        // The table's head comes from FolderCodec, and the table starts without rows: the first
        // add in every case receives bookmark 1.
        const std::string path = productTablePath(dir_.path().toStdString());
        QFile file(QString::fromStdString(path));
        const std::string head = FolderCodec::TableHead(std::string(8, '\0'), 0, 1);
        // A short write counts as a failure too, since write must report every byte of the head.
        if (!file.open(QIODevice::WriteOnly) || file.write(head.data(), qint64(head.size())) != qint64(head.size()))
            return false;
        // The file is closed before RecordStore opens the same path, so the head is on disk when
        // the table is read.
        file.close();
        if (!records_.OpenTable(path, gbk("数据库")))
            return false;
        store_ = std::make_unique<FolderShopStore>(records_, dir_.path().toStdString());
        return true;
    }
    ShopStore& store() override { return *store_; }
    QString directory() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    RecordStore records_;
    std::unique_ptr<FolderShopStore> store_;
};

class DatabaseShop : public Shop {
public:
    // Nothing is checked here. A bad connection shows up only as a failed result from the first
    // operation.
    explicit DatabaseShop(const std::string& connection) : store_(PgSettings{connection}, "till-1") {}
    ShopStore& store() override { return store_; }

private:
    PgShopStore store_;
};

} // namespace

// One server serves every case. Each PostgreSQL shop gets its own new database, so each case
// starts from an empty shop, just as a folder case starts from a fresh folder.
class TestShopStores : public QObject {
    Q_OBJECT

private:
    PgServerFixture server_;
    // Stays false when PgServerFixture::available() is false; the postgres rows then skip instead
    // of failing.
    bool serverUp_ = false;
    int databases_ = 0;

    // "folder" gives a fresh temporary folder shop; any other kind gives a new database. Returns
    // nullptr when either cannot be made or the server is down.
    std::unique_ptr<Shop> openShop(const QString& kind)
    {
        if (kind == "folder") {
            auto shop = std::make_unique<FolderShop>();
            if (!shop->open())
                return nullptr;
            return shop;
        }
        if (!serverUp_)
            return nullptr;
        // The counter is raised before use, so the databases are named "shared1", "shared2" and so
        // on, and no name repeats within a run.
        return std::make_unique<DatabaseShop>(server_.createDatabase("shared" + std::to_string(++databases_)));
    }

    // Every row of a case table twice, the store as the first column.
    template <typename AddCases>
    static void onBothStores(AddCases addCases)
    {
        // Calls addCases once per store, folder first, so every case appears twice. For example,
        // row("plain") yields "folder: plain" and then "postgres: plain". The store value is
        // already streamed in, so a case lists only its own columns.
        for (const char* kind : {"folder", "postgres"}) {
            addCases([kind](const char* name) -> QTestData& {
                // Returns the QTestData so the caller can go on streaming the remaining columns
                // with <<.
                return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(kind, QString::fromUtf8(name)))) << QString(kind);
            });
        }
    }
    // Must be the first column added, because onBothStores streams the store value before any
    // other, and QTest fills columns in the order they were added.
    static void storeColumn() { QTest::addColumn<QString>("store"); }
    static void onlyStores()
    {
        storeColumn();
        QTest::newRow("folder") << QString("folder");
        QTest::newRow("postgres") << QString("postgres");
    }

// Skips a postgres row before openShop, which would otherwise return nullptr and fail the case. It
// declares store, shop and s in the test's own scope; s stays valid until shop is destroyed at the
// end of the function. The caller writes the closing semicolon.
#define OPEN_SHOP()                                                                                                   \
    QFETCH(QString, store);                                                                                           \
    if (store == "postgres" && !serverUp_)                                                                            \
        QSKIP("no PostgreSQL server binaries (postgresql-15)");                                                       \
    const std::unique_ptr<Shop> shop = openShop(store);                                                               \
    QVERIFY(shop);                                                                                                    \
    ShopStore& s = shop->store()

private slots:
    // Without server binaries nothing starts and only the folder rows run. If binaries exist but
    // the server fails to start, the whole test case fails with the server's error.
    void initTestCase()
    {
        if (PgServerFixture::available()) {
            serverUp_ = server_.start();
            QVERIFY2(serverUp_, qPrintable(server_.error()));
        }
    }
    // Runs whether or not the server was started.
    void cleanupTestCase() { server_.stop(); }

    // The values a product keeps, and the order and bookmarks of the list.
    void listKeepsWhatAFolderTableKeeps_data()
    {
        storeColumn();
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("stock");
        QTest::addColumn<QByteArray>("storedName");
        QTest::addColumn<float>("storedPrice");
        QTest::addColumn<int>("storedStock");
        // Ten GBK characters of two bytes each make 20 bytes, the stored name's limit.
        const std::string ten = gbk("一二三四五六七八九十");
        onBothStores([&](auto row) {
            row("plain") << bytesOf(gbk("测试商品")) << 25.0 << 100.0 << bytesOf(gbk("测试商品")) << 25.0f << 100;
            // Adding two more characters makes 24 bytes, and the stored name keeps the first 20,
            // exactly ten.
            row("24 bytes cut to 20") << bytesOf(ten + gbk("十一")) << 1.0 << 1.0 << bytesOf(ten) << 1.0f << 1;
            // "A" plus ten characters is 21 bytes. The first 20 bytes end on the first half of the
            // last character, and that half byte is kept as it is.
            row("cut inside a character") << bytesOf("A" + ten) << 1.0 << 1.0 << bytesOf(("A" + ten).substr(0, 20)) << 1.0f << 1;
            row("zero byte ends the text") << QByteArray("ab\0cd", 5) << 1.0 << 1.0 << QByteArray("ab") << 1.0f << 1;
            // The price comes back as the float nearest 12.345678, and a stock of 7.9 is cut to 7.
            row("price to single precision") << QByteArray("p") << 12.345678 << 7.9 << QByteArray("p") << 12.345678f << 7;
            // A stock of -3.9 becomes -3, cut toward zero and not rounded down.
            row("negative stock toward zero") << QByteArray("n") << -0.1 << -3.9 << QByteArray("n") << -0.1f << -3;
            // 2^32 + 5 keeps only its low 32 bits, which give 5.
            row("stock wraps in 32 bits") << QByteArray("w") << 0.5 << 4294967296.0 + 5 << QByteArray("w") << 0.5f << 5;
            // 2^31 is one past the int32 maximum and wraps to its minimum. 3.4e38 still fits in a
            // float.
            row("stock beyond int32") << QByteArray("b") << 3.4e38 << 2147483648.0 << QByteArray("b") << 3.4e38f
                                      << std::numeric_limits<int32_t>::min();
        });
    }
    void listKeepsWhatAFolderTableKeeps()
    {
        OPEN_SHOP();
        QFETCH(QByteArray, name);
        QFETCH(double, price);
        QFETCH(double, stock);
        QFETCH(QByteArray, storedName);
        QFETCH(float, storedPrice);
        QFETCH(int, storedStock);
        // The first product makes the case product second, so the test checks that bookmarks run
        // 1, 2 and that the second row keeps its place.
        const auto first = s.add(product("first", "F1"));
        const auto added = s.add(NewProduct{stringOf(name), "K1", price, "u", stock, "r"});
        QVERIFY2(added.ok(), added.error.c_str());
        QCOMPARE(first.value, 1);
        QCOMPARE(added.value, 2);
        const auto rows = s.allRows();
        QVERIFY(rows.ok());
        QCOMPARE(rows.value.size(), size_t(2));
        const ProductRow& row = rows.value[1];
        QCOMPARE(row.bookmark, 2);
        // Comparing hex with spaces makes a failure print the differing bytes, which matter when
        // the cut lands inside a character.
        QCOMPARE(bytesOf(row.name).toHex(' '), storedName.toHex(' '));
        QCOMPARE(row.itemNumber, std::string("K1"));
        QCOMPARE(row.price, storedPrice);
        QCOMPARE(row.unit, std::string("u"));
        QCOMPARE(row.stock, storedStock);
        QCOMPARE(row.remarks, std::string("r"));
        const auto one = s.row(2);
        QVERIFY2(one.ok(), one.error.c_str());
        // Reading a single row must give exactly what the full list gives for that bookmark.
        QCOMPARE(one.value, row);
    }

    // The search rule on tricky keys: ASCII case folds, only at character boundaries, and "%"
    // and "_" are plain characters.
    void searchGivesTheSameRows_data()
    {
        storeColumn();
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QStringList>("expected"); // remarks of the matching products, in order
        onBothStores([](auto row) { addSearchCases(row); });
    }
    void searchGivesTheSameRows()
    {
        OPEN_SHOP();
        QFETCH(QByteArray, key);
        QFETCH(QStringList, expected);
        int n = 0;
        // Products get remarks "r1", "r2", ... in catalogue order, so the expected list names
        // matching products by their position.
        for (const auto& [name, item] : searchCatalogue())
            QVERIFY(s.add(product(name, item, 1, 1, "r" + std::to_string(++n))).ok());
        const auto found = s.search(stringOf(key));
        QVERIFY2(found.ok(), found.error.c_str());
        QStringList tags;
        for (const std::string& r : remarksOf(found.value))
            tags << QString::fromStdString(r);
        QCOMPARE(tags, expected);
    }

    // The editor's rule: trimmed input name + trimmed item number against the stored texts.
    void duplicateRule_data()
    {
        storeColumn();
        QTest::addColumn<bool>("modify"); // modify the first product instead of adding
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("refused");
        onBothStores([](auto row) { addDuplicateCases(row); });
    }

    void duplicateRule()
    {
        OPEN_SHOP();
        QFETCH(bool, modify);
        QFETCH(QString, name);
        QFETCH(QString, item);
        QFETCH(bool, refused);
        int32_t first = 0;
        for (const NewProduct& p : duplicateCatalogue()) {
            const auto added = s.add(p);
            QVERIFY2(added.ok(), added.error.c_str());
            // Keeps the first nonzero bookmark. This relies on bookmarks starting at 1.
            first = first ? first : added.value;
        }
        const auto before = s.allRows().value;

        const std::string n = *fromQString(name), i = *fromQString(item);
        StoreResult<> r;
        if (modify) {
            ProductChange change;
            change.name = n;
            change.itemNumber = i;
            r = s.modify(first, change);
        } else {
            const auto added = s.add(product(n, i));
            // Only add's status and error carry over, so both branches are checked by the same
            // comparison below.
            r = StoreResult<>::failure(added.status, added.error);
        }
        QCOMPARE(r.status, refused ? StoreStatus::Duplicate : StoreStatus::Ok);
        if (refused) {
            QCOMPARE(r.error, gbk("该商品已存在，请勿重复添加！"));
            // A refusal must leave every product exactly as it was.
            QVERIFY(s.allRows().value == before);
        }
    }

    void modifyKeepsAbsentFields_data() { onlyStores(); }
    void modifyKeepsAbsentFields()
    {
        OPEN_SHOP();
        const int32_t b = s.add(NewProduct{gbk("测试商品"), "K001", 25, gbk("个"), 100, gbk("T恤")}).value;
        ProductChange change;
        change.price = 12.345678;
        change.stock = -7.5;
        // Only price and stock are set. Name, item number, unit and remarks must come back
        // unchanged, the price as a float and -7.5 cut to -7.
        QVERIFY(s.modify(b, change).ok());
        const ProductRow row = s.allRows().value.at(0);
        QCOMPARE(row, (ProductRow{b, gbk("测试商品"), "K001", gbk("个"), gbk("T恤"), 12.345678f, -7}));
        // The name alone is checked together with the stored item number.
        QVERIFY(s.add(product(gbk("其他"), "K001")).ok());
        // Cleared so the earlier price and stock are not applied again; only the name is changed.
        change = {};
        change.name = gbk("其他");
        // The new name plus b's stored item number "K001" matches the product added just before,
        // so the change is refused.
        QCOMPARE(s.modify(b, change).status, StoreStatus::Duplicate);
    }

    // A sale lowers the stock by the quantity (wrapping in 32 bits), stores its line under the
    // day the till gave, and gives the new stock.
    void sellLowersTheStockAndStoresTheLine_data()
    {
        storeColumn();
        QTest::addColumn<int>("stock");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("after");
        onBothStores([&](auto row) {
            row("plain") << 100 << 1 << 99;
            // 100 - 101 = -1. The stock may go negative, and the sale is not refused.
            row("beyond the stock") << 100 << 101 << -1;
            row("returned goods") << 5 << -3 << 8;
            // INT32_MIN - 1 wraps to INT32_MAX; the next case wraps the other way, INT32_MAX -
            // (-1) giving INT32_MIN.
            row("wraps below") << std::numeric_limits<int32_t>::min() << 1 << std::numeric_limits<int32_t>::max();
            row("wraps above") << std::numeric_limits<int32_t>::max() << -1 << std::numeric_limits<int32_t>::min();
        });
    }
    void sellLowersTheStockAndStoresTheLine()
    {
        OPEN_SHOP();
        QFETCH(int, stock);
        QFETCH(int, quantity);
        QFETCH(int, after);
        const int32_t b = s.add(product("x", "y", 1, stock)).value;
        const Sale sale = saleOf(b, quantity, "2031-12-24");
        const auto r = s.sell(sale);
        QVERIFY2(r.ok(), r.error.c_str());
        QCOMPARE(r.value, after);
        QCOMPARE(s.allRows().value.at(0).stock, after);
        // The sale's day becomes the only day listed, and its one line holds the sale's five texts
        // unchanged.
        QCOMPARE(s.days().value, std::vector<std::string>{"2031-12-24"});
        QCOMPARE(s.dayLines("2031-12-24").value,
                 (DayLines{std::vector<std::string>(sale.texts.begin(), sale.texts.end())}));
    }

    void daysLinesAndDeletingADay_data() { onlyStores(); }
    void daysLinesAndDeletingADay()
    {
        OPEN_SHOP();
        const int32_t b = s.add(product(gbk("测试商品"), "K001", 25, 100)).value;
        Sale odd = saleOf(b, 2, "2016-05-02");
        odd.texts[0] = "aqwerdesfdb"; // a customer holding the mark reads back as six pieces
        odd.texts[3] = "";
        QVERIFY(s.days().ok());
        QVERIFY(s.days().value.empty());
        QVERIFY(s.sell(saleOf(b, 1, "2016-05-02")).ok());
        QVERIFY(s.sell(saleOf(b, 3, "2016-04-30")).ok());
        QVERIFY(s.sell(odd).ok());
        // Days come back in ascending order even though "2016-05-02" was sold first.
        QCOMPARE(s.days().value, (std::vector<std::string>{"2016-04-30", "2016-05-02"}));
        const DayLines lines = s.dayLines("2016-05-02").value;
        QCOMPARE(lines.size(), size_t(2));
        const SaleTexts plain = saleOf(b, 1).texts;
        QCOMPARE(lines[0], (std::vector<std::string>(plain.begin(), plain.end())));
        // The empty quantity text reads back as an empty piece, and the odd line has six pieces
        // instead of five.
        QCOMPARE(lines[1], (std::vector<std::string>{"a", "b", odd.texts[1], odd.texts[2], "", odd.texts[4]}));
        // A day with no lines is a success with an empty list, not a failure.
        QVERIFY(s.dayLines("2016-05-03").ok());
        QVERIFY(s.dayLines("2016-05-03").value.empty());
        QVERIFY(s.deleteDay("2016-05-02").ok());
        QCOMPARE(s.days().value, std::vector<std::string>{"2016-04-30"});
        QVERIFY(s.deleteDay("2016-05-02").ok()); // a day without lines is no failure
        // 100 - 1 - 3 - 2 = 94. Deleting the day removes its lines but keeps the stock as the
        // three sales left it.
        QCOMPARE(s.allRows().value.at(0).stock, 100 - 1 - 3 - 2); // the stock is not given back
    }

    // Every operation on a product that is gone fails with the folder windows' words and
    // writes nothing: no line without its decrement.
    void goneProductRefusesEverything_data() { onlyStores(); }
    void goneProductRefusesEverything()
    {
        OPEN_SHOP();
        // The product that stays shows that the refusals below touched nothing else: it keeps its
        // bookmark and its stock of 10.
        const int32_t kept = s.add(product(gbk("留下"), "K000")).value;
        const int32_t id = s.add(product(gbk("测试商品"), "K001")).value;
        QVERIFY(s.remove(id).ok());
        const auto sold = s.sell(saleOf(id, 1));
        QCOMPARE(sold.status, StoreStatus::NotFound);
        QCOMPARE(sold.error, gbk("该商品已不存在，出库未完成！"));
        ProductChange change;
        change.stock = 5;
        const auto modified = s.modify(id, change);
        QCOMPARE(modified.status, StoreStatus::NotFound);
        QCOMPARE(modified.error, gbk("该商品已不存在，请刷新后重试！"));
        const auto read = s.row(id);
        QCOMPARE(read.status, StoreStatus::NotFound);
        QCOMPARE(read.error, gbk("该商品已不存在，请刷新后重试！"));
        const auto removed = s.remove(id);
        QCOMPARE(removed.status, StoreStatus::NotFound);
        QCOMPARE(removed.error, gbk("该商品已不存在，可能已被其他程序删除。商品列表将重新载入。"));
        // Bookmark 0 is never handed out, since the first is 1, so a sale naming it is refused in
        // the same way.
        QCOMPARE(s.sell(saleOf(0, 1)).status, StoreStatus::NotFound);
        // No refused sale may leave a line behind.
        QVERIFY(s.days().value.empty());
        const auto rows = s.allRows().value;
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].bookmark, kept);
        QCOMPARE(rows[0].stock, 10);
    }

    void saleDayMustNameADay_data()
    {
        storeColumn();
        QTest::addColumn<QString>("day");
        onBothStores([&](auto row) {
            // An empty day, a hidden name and a relative path are all refused alike.
            row("empty") << "";
            row("hidden") << ".2016-05-01";
            row("a path") << "../2016-05-01";
        });
    }
    void saleDayMustNameADay()
    {
        OPEN_SHOP();
        QFETCH(QString, day);
        const int32_t b = s.add(product("x", "y", 1, 10)).value;
        const auto r = s.sell(saleOf(b, 1, day.toStdString()));
        QCOMPARE(r.status, StoreStatus::Failed);
        QCOMPARE(r.error, gbk("销售日期无效！"));
        // The refusal comes before any change: stock stays 10 and no day appears.
        QCOMPARE(s.allRows().value.at(0).stock, 10);
        QVERIFY(s.days().value.empty());
    }

    // The folder store leaves the bytes the windows leave: a sale as the outbound window
    // records it, then a deletion as the main window makes it, on two copies of the seed.
    void folderStoreWritesWhatTheWindowsWrite()
    {
        SalesFixture window, stored;
        // Two copies of the same seed: one changed through the windows' own code, one through
        // FolderShopStore, then compared byte for byte.
        QVERIFY(window.open() && stored.open());
        FolderShopStore store(stored.store, stored.runDirectory());

        window.list.selectRow(1);
        const int32_t sold = window.list.rowBookmark(1);
        const std::string item = window.list.cellText(1, listColumn(ItemNumberField));
        SalesOutbound outbound(window.store, window.list, window.dayFile, window.dialogs);
        outbound.PrefillSale();
        outbound.setCustomerText(gbk("王先生"));
        outbound.setQuantityText("3");
        QVERIFY(outbound.ConfirmSale());
        QCOMPARE(window.lastBox(), QStringLiteral("出库成功！"));
        Sale sale;
        sale.bookmark = sold;
        sale.quantity = 3;
        sale.day = "2016-05-01";
        // The sale carries the texts the outbound window ended with, so both copies should record
        // the same line.
        sale.texts = {outbound.customerText(), outbound.productText(), outbound.priceText(), outbound.quantityText(),
                      outbound.amountText()};
        const auto r = store.sell(sale);
        QVERIFY2(r.ok(), r.error.c_str());
        // The stock the store returns must equal the stock the window's sale left for that item.
        QCOMPARE(r.value, window.stockOf(item.c_str()));
        // Guards against passing the comparison below with two empty day files.
        QVERIFY(!window.dayBytes().isEmpty());
        QCOMPARE(stored.dayBytes(), window.dayBytes());
        QCOMPARE(stored.fileBytes(), window.fileBytes());

        window.list.selectRow(0);
        const int32_t removed = window.list.rowBookmark(0);
        // The window deletes the bookmark first; the store then removes the same bookmark from its
        // own copy.
        ProductDeletion(window.store, window.list, window.dialogs).run();
        QVERIFY(store.remove(removed).ok());
        QCOMPARE(stored.fileBytes(), window.fileBytes());
        QCOMPARE(window.list.rowCount(), int(store.allRows().value.size()));
    }

    // One script of every operation, successes and refusals mixed, on both stores: every
    // result and the shop after each step must be the same.
    void sameScriptSameResultsOnBoth()
    {
        // The script needs both stores, so it skips entirely without a server, unlike the
        // per-store cases.
        if (!serverUp_)
            QSKIP("no PostgreSQL server binaries (postgresql-15)");
        const std::unique_ptr<Shop> folder = openShop("folder");
        const std::unique_ptr<Shop> database = openShop("postgres");
        QVERIFY(folder && database);
        QStringList transcripts[2];
        int which = 0;
        for (Shop* shop : {folder.get(), database.get()}) {
            ShopStore& s = shop->store();
            QStringList& out = transcripts[which++];
            // Records step, numeric status, error bytes as hex and a value, so differences in
            // wording or encoding also show up.
            auto note = [&out](const char* step, const auto& r, const QString& value) {
                out << QStringLiteral("%1: %2 [%3] %4")
                           .arg(step)
                           .arg(int(r.status))
                           .arg(QString::fromLatin1(bytesOf(r.error).toHex()), value);
            };
            // Dumps every row and every day's line pieces in hex. The price is printed with 9
            // significant digits, enough to tell any two floats apart.
            auto shopState = [&] {
                QString state;
                for (const ProductRow& row : s.allRows().value)
                    state += QStringLiteral("%1|%2|%3|%4|%5|%6|%7;")
                                 .arg(row.bookmark)
                                 .arg(QString::fromLatin1(bytesOf(row.name).toHex()),
                                      QString::fromLatin1(bytesOf(row.itemNumber).toHex()))
                                 .arg(double(row.price), 0, 'g', 9)
                                 .arg(QString::fromLatin1(bytesOf(row.unit).toHex()))
                                 .arg(row.stock)
                                 .arg(QString::fromLatin1(bytesOf(row.remarks).toHex()));
                for (const std::string& day : s.days().value) {
                    state += QString::fromStdString(day) + ":";
                    for (const auto& line : s.dayLines(day).value)
                        for (const std::string& piece : line)
                            state += QString::fromLatin1(bytesOf(piece).toHex()) + ",";
                }
                out << state;
            };
            auto added = [&](const char* step, const NewProduct& p) {
                const auto r = s.add(p);
                note(step, r, QString::number(r.value));
                shopState();
                return r.value;
            };
            const int32_t a = added("add", NewProduct{gbk("可乐"), "K001", 2.5, gbk("瓶"), 24, gbk("冷藏")});
            // A stock of 1e10 keeps its low 32 bits: 10000000000 - 2*4294967296 = 1410065408, and
            // the sale back of -2 then makes it 1410065410.
            const int32_t b = added("add long", NewProduct{"A" + gbk("一二三四五六七八九十"), "K002", 0.1, "", 1e10, ""});
            // A copy of the first product padded with spaces, so that both stores treat the
            // padding alike.
            added("add duplicate", NewProduct{gbk("　可乐 "), " K001", 1, "", 1, ""});
            ProductChange change;
            change.itemNumber = "K002";
            change.name = "A" + gbk("一二三四五六七八九十");
            // Moving a onto b's name and item number is expected to be refused. change then keeps
            // "K002", so the next modify changes a's item number as well as its name.
            note("modify onto the long one", s.modify(a, change), {});
            change.name = gbk("雪碧");
            note("modify", s.modify(a, change), {});
            shopState();
            const auto sold = s.sell(saleOf(a, 5, "2016-05-01"));
            note("sell", sold, QString::number(sold.value));
            const auto sold2 = s.sell(saleOf(b, -2, "2016-05-03"));
            note("sell back", sold2, QString::number(sold2.value));
            shopState();
            const auto found = s.search("k00");
            note("search", found, QString::number(found.value.size()));
            note("remove", s.remove(b), {});
            // The second removal finds nothing. Its result, and the sale and day deletions after
            // it, must still match across stores.
            note("remove again", s.remove(b), {});
            const auto soldGone = s.sell(saleOf(b, 1, "2016-05-01"));
            note("sell removed", soldGone, QString::number(soldGone.value));
            note("delete day", s.deleteDay("2016-05-01"), {});
            note("delete no day", s.deleteDay("2016-06-01"), {});
            shopState();
        }
        // The database transcript is the actual value, so a failure shows each database step
        // against the folder's.
        QCOMPARE(transcripts[1], transcripts[0]);
    }
};

// Runs without a GUI application, since no window is shown.
QTEST_GUILESS_MAIN(TestShopStores)
#include "tst_shopstores.moc"
