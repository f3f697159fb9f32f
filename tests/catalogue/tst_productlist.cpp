// The product list, search and deletion driven without widgets over a real table file.
#include "CatalogueFixture.h"
#include "Conversions.h"
#include "FakeDialogs.h"
#include "ProductDeletion.h"
#include "ProductList.h"
#include "ProductSearch.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Collects the item-number column (column 1) of every shown row in order, so one comparison checks
// both which products are listed and their order.
std::vector<std::string> itemNumbers(const ProductList& list)
{
    std::vector<std::string> items;
    for (int row = 0; row < list.rowCount(); ++row)
        items.push_back(list.cellText(row, 1));
    return items;
}

// Table text is held as GBK bytes, as the cell comparisons against gbk(...) show, so UTF-8
// literals are converted before they become text fields.
FieldValue gbkText(const char* utf8) { return FieldValue::text(gbk(utf8)); }

} // namespace

// These vector types are used as QTest data columns and fetched with QFETCH, which needs them
// registered as metatypes.
Q_DECLARE_METATYPE(std::vector<std::string>)
Q_DECLARE_METATYPE(std::vector<int>)

class TestProductList : public QObject {
    Q_OBJECT

    struct Fixture {
        // Members are built in declaration order, so the seed and the store exist before the list
        // binds to them, and the list is destroyed before the store.
        SeedTable seed;
        RecordStore store;
        FakeDialogs dialogs;
        ProductList list{store, dialogs};
        // Initialised last, after the list is built; the outcome is kept rather than checked here
        // so that init can fail the test with QVERIFY.
        bool opened = seed.open(store);
    };
    // Rebuilt by init for every test function and every data row, so records added or deleted by
    // one test are never seen by the next.
    std::unique_ptr<Fixture> f_;

private slots:
    void init()
    {
        f_ = std::make_unique<Fixture>();
        QVERIFY(f_->opened);
        // Columns are created once per fixture, before any reload fills rows.
        f_->list.createColumns();
    }
    void cleanup() { f_.reset(); }

    // The seed holds four products; the price cell carries the unit suffix, so "25 元" is the text
    // shown, not the stored float.
    void reloadShowsSeedRows()
    {
        f_->list.reload();
        QCOMPARE(f_->list.columnCount(), 6);
        const auto titles = gbkList({"名称", "货号", "单价", "单位", "库存", "备注"});
        for (int column = 0; column < 6; ++column)
            QCOMPARE(f_->list.columnTitle(column), titles[column]);
        QCOMPARE(f_->list.rowCount(), 4);
        const auto first = gbkList({"测试商品", "K001", "25 元", "个", "100", "T恤"});
        for (int column = 0; column < 6; ++column)
            QCOMPARE(f_->list.cellText(0, column), first[column]);
        QCOMPARE(itemNumbers(f_->list), gbkList({"K001", "K002", "K003", "K004"}));
        for (int row = 0; row < 4; ++row)
            QCOMPARE(f_->list.rowBookmark(row), 16 + row);
        QCOMPARE(f_->list.selectedRow(), 0);
        // Reload must pop every wait cursor it pushes; a depth other than 0 would leave the busy
        // cursor showing.
        QCOMPARE(f_->dialogs.waitCursorDepth, 0);
    }

    // Bulk slot reads must give what reading record by record gives, across chunk borders
    // and for texts with trailing blanks, which are shown untrimmed.
    void reloadMatchesRecordByRecordReads()
    {
        // 5000 added records bring the table to 5004 rows, so the bulk read must cross many chunk
        // borders; each name ends in two blanks and each stock value is negative.
        for (int i = 0; i < 5000; ++i) {
            const std::string number = std::to_string(i);
            QVERIFY(f_->store.AddRecord({FieldValue::text(gbk("商品") + number + "  "), FieldValue::text("N" + number),
                                      FieldValue::floatValue(i / 8.0f), gbkText("件"), FieldValue::intValue(-i),
                                      FieldValue::text("")}));
        }
        f_->list.reload();
        const int count = f_->store.RecordCount();
        QCOMPARE(f_->list.rowCount(), count);
        // Store positions are 1-based and list rows 0-based, so position 1 is row 0.
        for (int position = 1; position <= count; ++position) {
            f_->store.GoToRecord(position);
            const int row = position - 1;
            QCOMPARE(f_->list.rowBookmark(row), f_->store.GetBookmark());
            for (int field = 1; field <= 6; ++field) {
                std::string expected = ValueToText(f_->store.ReadField(field));
                // Field 3 is the price, which the list shows with " 元" appended to the plain text
                // conversion.
                if (field == 3)
                    expected += gbk(" 元");
                QCOMPARE(f_->list.cellText(row, field - 1), expected);
            }
        }
        // Row 5003 is the last added record, i = 4999: its name keeps both trailing blanks, its
        // price is 4999 / 8 = 624.875, and its stock is -4999.
        QCOMPARE(f_->list.cellText(5003, 0), gbk("商品4999  "));
        QCOMPARE(f_->list.cellText(5003, 2), gbk("624.875 元"));
        QCOMPARE(f_->list.cellText(5003, 4), std::string("-4999"));
    }

    // While the editor is open, reload fills the rows but selects none (-1); once it is closed,
    // reload selects row 0 again.
    void reloadLeavesSelectionToOpenEditor()
    {
        f_->list.reload();
        f_->list.setEditorOpen(true);
        f_->list.reload();
        QCOMPARE(f_->list.rowCount(), 4);
        QCOMPARE(f_->list.selectedRow(), -1);
        f_->list.setEditorOpen(false);
        f_->list.reload();
        QCOMPARE(f_->list.selectedRow(), 0);
    }

    // A cleared selection keeps the current row; selecting that row again from the program
    // must still bring the buttons back.
    void programSelectionOfCurrentRowUpdatesButtons()
    {
        // The first signal argument says whether the record buttons are enabled; the spy counts
        // every update.
        QSignalSpy buttons(&f_->list, &ProductList::recordButtonsUpdated);
        f_->list.reload();
        QCOMPARE(buttons.count(), 1);
        QCOMPARE(buttons.last().at(0).toBool(), true);

        // Clearing the selection through the model emits no button update, so the count stays at 1
        // and updateRecordButtons is called by hand to see the disabled state.
        f_->list.selectionModel()->clearSelection();
        QCOMPARE(buttons.count(), 1);
        QCOMPARE(f_->list.selectedRow(), -1);
        f_->list.updateRecordButtons();
        QCOMPARE(buttons.last().at(0).toBool(), false);

        // Row 0 is still the current row after the selection was cleared; selecting it again must
        // still emit an update that enables the buttons.
        f_->list.selectRow(0);
        QCOMPARE(buttons.last().at(0).toBool(), true);
        f_->list.selectRow(3);
        QCOMPARE(f_->list.selectedRow(), 3);
        QCOMPARE(buttons.last().at(0).toBool(), true);
    }

    // The key is matched case-insensitively against name and item number only; the expected values
    // are 1-based store positions. Record 5, added in the test with name "abc商品" and number
    // "xABC", matches "abc" in both fields yet is listed once.
    void matchingPositions_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<std::vector<int>>("positions");
        QTest::newRow("item number, lower case") << QByteArray("k00") << std::vector<int>{1, 2, 3, 4};
        QTest::newRow("one item number") << QByteArray("K003") << std::vector<int>{3};
        QTest::newRow("name") << QByteArray("测试") << std::vector<int>{1, 2, 3, 4};
        QTest::newRow("name and item number, listed once") << QByteArray("abc") << std::vector<int>{5};
        QTest::newRow("upper case key") << QByteArray("ABC商") << std::vector<int>{5};
        QTest::newRow("remarks are not searched") << QByteArray("T恤") << std::vector<int>{};
        QTest::newRow("unit is not searched") << QByteArray("个") << std::vector<int>{};
        QTest::newRow("nowhere") << QByteArray("zz") << std::vector<int>{};
    }
    void matchingPositions()
    {
        QFETCH(QByteArray, key);
        QFETCH(std::vector<int>, positions);
        QVERIFY(f_->store.AddRecord({gbkText("abc商品"), gbkText("xABC"), FieldValue::floatValue(2.5f), gbkText("件"),
                                  FieldValue::intValue(3), gbkText("")}));
        // The key is converted to GBK first, since the stored text it is compared with is GBK.
        QCOMPARE(ProductSearch::matchingPositions(f_->store, gbk(key.toStdString())), positions);
    }

    // Blanks, full-width ones included, are trimmed only at both ends; a key of blanks alone shows
    // the whole table. An inner blank stays, so "K0 02" finds nothing.
    void search_data()
    {
        QTest::addColumn<QByteArray>("boxText");
        QTest::addColumn<std::vector<std::string>>("items");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("message");
        const auto all = gbkList({"K001", "K002", "K003", "K004"});
        QTest::newRow("k00") << QByteArray("k00") << all << 0 << false;
        QTest::newRow("K003") << QByteArray("K003") << gbkList({"K003"}) << 0 << false;
        QTest::newRow("测试") << QByteArray("测试") << all << 0 << false;
        QTest::newRow("blanks only") << QByteArray("   ") << all << 0 << false;
        QTest::newRow("full-width blanks only") << QByteArray("　 　") << all << 0 << false;
        QTest::newRow("blanks around") << QByteArray("  K002 ") << gbkList({"K002"}) << 0 << false;
        QTest::newRow("full-width blanks around") << QByteArray("　K002　") << gbkList({"K002"}) << 0 << false;
        // When nothing matches, the whole table stays shown, a message box appears, and the row 2
        // selected before the search stays selected.
        QTest::newRow("blank inside stays") << QByteArray("K0 02") << all << 2 << true;
        QTest::newRow("no match") << QByteArray("zzz") << all << 2 << true;
    }
    void search()
    {
        QFETCH(QByteArray, boxText);
        QFETCH(std::vector<std::string>, items);
        QFETCH(int, selected);
        QFETCH(bool, message);
        f_->list.reload();
        // Row 2 is selected beforehand so the no-match rows can show that the search leaves the
        // selection as it was.
        f_->list.selectRow(2);

        ProductSearch search(f_->store, f_->list, f_->dialogs);
        std::vector<size_t> boxesWhenSelected;
        // The callback records how many boxes had been shown at each call; the test needs at least
        // one call and requires the last call to come after every box.
        search.run(gbk(boxText.toStdString()), [&] { boxesWhenSelected.push_back(f_->dialogs.boxes.size()); });

        QCOMPARE(itemNumbers(f_->list), items);
        QCOMPARE(f_->list.selectedRow(), selected);
        QVERIFY(!boxesWhenSelected.empty());
        QCOMPARE(boxesWhenSelected.back(), f_->dialogs.boxes.size());
        if (!message) {
            QVERIFY(f_->dialogs.boxes.empty());
            return;
        }
        QCOMPARE(f_->dialogs.boxes.size(), size_t(1));
        QCOMPARE(boxesWhenSelected.front(), size_t(0)); // the key is selected while the message shows
        const FakeDialogs::Box& box = f_->dialogs.boxes.front();
        QCOMPARE(box.text, gbk("未查找到该货号商品，请核对后重试！\r\n\r\n搜索输入框不输入，则重新载入数据库全部商品。\r\n\r\n"
                               "清空搜索关键字点击搜索即可显示全部商品。"));
        QCOMPARE(box.title, gbk("搜索提示："));
        QCOMPARE(box.icon, MessageIcon::Information);
    }

    // Each search scans the whole table again, not the last result: after "K003", searching "k00"
    // brings back all four rows, and row 3 again has bookmark 19.
    void searchScansWholeTableAgain()
    {
        ProductSearch search(f_->store, f_->list, f_->dialogs);
        f_->list.reload();
        search.run(gbk("K003"), [] {});
        QCOMPARE(itemNumbers(f_->list), gbkList({"K003"}));
        search.run(gbk("k00"), [] {});
        QCOMPARE(itemNumbers(f_->list), gbkList({"K001", "K002", "K003", "K004"}));
        QCOMPARE(f_->list.rowBookmark(3), 19);
    }

    void searchForTextGbkCannotHold()
    {
        ProductSearch search(f_->store, f_->list, f_->dialogs);
        f_->list.reload();
        // A key that cannot be converted to GBK (nullopt) leaves the four rows in place and shows
        // one box with the search-prompt title.
        search.run(std::nullopt, [] {});
        QCOMPARE(f_->list.rowCount(), 4);
        QCOMPARE(f_->dialogs.boxes.size(), size_t(1));
        QCOMPARE(f_->dialogs.boxes.front().title, gbk("搜索提示："));
    }

    // Bookmark 18 is record 3: in the whole table it is row 2; with positions {2, 3} shown it is
    // row 1. Bookmark 16 is record 1, which is not among {2}, so the result is -1.
    void selectBookmark_data()
    {
        QTest::addColumn<std::vector<int>>("shown"); // positions of a search result; empty: the whole table
        QTest::addColumn<int>("bookmark");
        QTest::addColumn<int>("row");

        QTest::newRow("whole table") << std::vector<int>() << 18 << 2;
        QTest::newRow("search result") << std::vector<int>{2, 3} << 18 << 1;
        QTest::newRow("not shown") << std::vector<int>{2} << 16 << -1;
        QTest::newRow("no such record") << std::vector<int>() << 99 << -1;
        QTest::newRow("no bookmark") << std::vector<int>() << 0 << -1;
    }

    void selectBookmark()
    {
        QFETCH(std::vector<int>, shown);
        QFETCH(int, bookmark);
        QFETCH(int, row);
        f_->list.reload();
        if (!shown.empty())
            f_->list.showPositions(shown);
        // Row 0 is selected before the spy is attached, so the spy counts only the update that
        // selectBookmark emits.
        f_->list.selectRow(0);
        QSignalSpy buttons(&f_->list, &ProductList::recordButtonsUpdated);

        QCOMPARE(f_->list.selectBookmark(bookmark), row);

        // A failed lookup returns -1 and leaves no row selected, even though row 0 was selected
        // before.
        QCOMPARE(f_->list.selectedRow(), row);
        if (row >= 0) {
            QCOMPARE(f_->list.rowBookmark(row), bookmark);
            QCOMPARE(buttons.size(), 1); // a row selected by the program enables the buttons
        }
    }

    // The prompt names the selected row's product and item number. Cancel leaves the rows and
    // selection as they were; OK removes the product and selects row 0.
    void deletion_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QByteArray>("prompt");
        QTest::addColumn<std::vector<std::string>>("items");
        QTest::addColumn<int>("selected");
        const auto all = gbkList({"K001", "K002", "K003", "K004"});
        QTest::newRow("first, cancel") << 0 << false << QByteArray("您确定要删除： 测试商品- K001 的商品？") << all << 0;
        QTest::newRow("third, cancel") << 2 << false << QByteArray("您确定要删除： 测试商品- K003 的商品？") << all << 2;
        QTest::newRow("third, OK") << 2 << true << QByteArray("您确定要删除： 测试商品- K003 的商品？")
                                   << gbkList({"K001", "K002", "K004"}) << 0;
        QTest::newRow("first, OK") << 0 << true << QByteArray("您确定要删除： 测试商品- K001 的商品？")
                                   << gbkList({"K002", "K003", "K004"}) << 0;
    }
    void deletion()
    {
        QFETCH(int, row);
        QFETCH(bool, answer);
        QFETCH(QByteArray, prompt);
        QFETCH(std::vector<std::string>, items);
        QFETCH(int, selected);
        f_->list.reload();
        f_->list.selectRow(row);
        // The fake dialogs answer the one confirmation with this value.
        f_->dialogs.confirmAnswers = {answer};

        ProductDeletion(f_->store, f_->list, f_->dialogs).run();

        QCOMPARE(f_->dialogs.boxes.size(), size_t(1));
        QCOMPARE(f_->dialogs.boxes.front().text, gbk(prompt.toStdString()));
        QCOMPARE(f_->dialogs.boxes.front().title, gbk("删除"));
        QVERIFY(f_->dialogs.boxes.front().question);
        QCOMPARE(itemNumbers(f_->list), items);
        QCOMPARE(f_->list.selectedRow(), selected);
        // The store count must equal the shown rows: after OK the record is purged from the file,
        // and after Cancel the file is left as it was.
        QCOMPARE(f_->store.RecordCount(), int(items.size())); // purged from the file, or untouched
    }

    void deletionFromSearchResultShowsFullList()
    {
        f_->list.reload();
        // Only K003 is shown; after the deletion, the list shows the full table of the three
        // remaining products with row 0 selected.
        f_->list.showPositions({3});
        ProductDeletion(f_->store, f_->list, f_->dialogs).run();
        QCOMPARE(itemNumbers(f_->list), gbkList({"K001", "K002", "K004"}));
        QCOMPARE(f_->list.selectedRow(), 0);
    }

    // After the fourth deletion the table is empty, no row is selected, and the last button update
    // disables the buttons.
    void deletingEveryProductDisablesButtons()
    {
        QSignalSpy buttons(&f_->list, &ProductList::recordButtonsUpdated);
        f_->list.reload();
        for (int i = 0; i < 4; ++i)
            ProductDeletion(f_->store, f_->list, f_->dialogs).run();
        QCOMPARE(f_->list.rowCount(), 0);
        QCOMPARE(f_->list.selectedRow(), -1);
        QCOMPARE(f_->store.RecordCount(), 0);
        QCOMPARE(buttons.last().at(0).toBool(), false);
    }

    // The row's record was deleted by another program after the list was read: the current
    // record is then some other product, which must survive.
    void deletionOfVanishedRecordDeletesNothing()
    {
        f_->list.reload();
        // The store deletes and purges bookmark 17 (K002) behind the list's back, so row 1 still
        // shows that bookmark.
        QVERIFY(f_->store.GoToBookmark(17));
        QVERIFY(f_->store.DeleteRecord());
        QVERIFY(f_->store.PurgeDeleted());
        f_->list.selectRow(1);
        QCOMPARE(f_->list.rowBookmark(1), 17);

        ProductDeletion(f_->store, f_->list, f_->dialogs).run();

        QCOMPARE(f_->store.RecordCount(), 3);
        QCOMPARE(itemNumbers(f_->list), gbkList({"K001", "K003", "K004"}));
        // Two boxes are shown, the confirmation and then a plain message; no second record is
        // deleted, and the list is read again without K002.
        QCOMPARE(f_->dialogs.boxes.size(), size_t(2));
        QVERIFY(!f_->dialogs.boxes.back().question);
        QVERIFY(!f_->dialogs.boxes.back().text.empty());
    }

    void deletionWithoutSelectedRowDeletesNothing()
    {
        f_->list.reload();
        // With no row selected, one plain message is shown, no confirmation is asked, and nothing
        // is deleted.
        f_->list.selectionModel()->clearSelection();
        ProductDeletion(f_->store, f_->list, f_->dialogs).run();
        QCOMPARE(f_->store.RecordCount(), 4);
        QCOMPARE(f_->list.rowCount(), 4);
        QCOMPARE(f_->dialogs.boxes.size(), size_t(1));
        QVERIFY(!f_->dialogs.boxes.front().question);
    }
};

QTEST_GUILESS_MAIN(TestProductList)
#include "tst_productlist.moc"
