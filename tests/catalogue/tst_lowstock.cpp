// The low-stock level and the "only low stock" filter on the real product list over a real
// table: which rows are marked and shown, through reloads, search results and deletions, and
// how the saved text of the level reads back.
#include "CatalogueFixture.h"
#include "Conversions.h"
#include "FakeDialogs.h"
#include "LowStock.h"
#include "ProductDeletion.h"
#include "ProductList.h"
#include "ProductSearch.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace {

using Level = std::optional<int32_t>;

// Column 1 holds the item number; rows are read in their shown order, so hidden rows do not
// appear.
QStringList itemNumbers(const ProductList& list)
{
    QStringList items;
    for (int row = 0; row < list.rowCount(); ++row)
        items << QString::fromStdString(list.cellText(row, 1));
    return items;
}

// The item numbers of the shown rows the model colours.
QStringList markedItemNumbers(ProductList& list)
{
    // A row counts as marked when column 4, the stock, carries any ForegroundRole value, whatever
    // its colour.
    QStringList items;
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.model()->index(row, 4).data(Qt::ForegroundRole).isValid())
            items << QString::fromStdString(list.cellText(row, 1));
    return items;
}

} // namespace

// Lets QTest data columns and QFETCH carry std::optional<int32_t> values.
Q_DECLARE_METATYPE(Level)

class TestLowStock : public QObject {
    Q_OBJECT

    // The seed (K001 100, K002 200, K003 199, K004 200) and four products around a level of 5.
    struct Fixture {
        // Members are built in declaration order: the list takes store and dialogs by reference,
        // and opened runs last, so the seed and the four extra rows are written after the list
        // exists but before init() loads it.
        SeedTable seed;
        RecordStore store;
        FakeDialogs dialogs;
        ProductList list{store, dialogs};
        // L0 is stored as an integer and the others as doubles, so both kinds of stock field are
        // judged; LN holds -3.
        bool opened = seed.open(store) && add("L0", FieldValue::intValue(0)) && add("L5", FieldValue::doubleValue(5))
                      && add("L6", FieldValue::doubleValue(6)) && add("LN", FieldValue::doubleValue(-3));

        // Fields in column order: name, item number, price 1.5, unit, the given stock, an empty
        // remark.
        bool add(const char* item, FieldValue stock)
        {
            return store.AddRecord({FieldValue::text(gbk("补货商品")), FieldValue::text(item), FieldValue::floatValue(1.5f),
                                    FieldValue::text(gbk("件")), stock, FieldValue::text("")});
        }
        // Scans positions 1 to RecordCount and returns false when no record has that item number.
        // Only index 4 of the five values is set; the later checks still find the product under
        // its item number, so the empty values leave those fields as they were.
        bool setStock(const char* item, double stock)
        {
            for (int position = 1; position <= store.RecordCount(); ++position) {
                store.GoToRecord(position);
                if (ValueToText(store.ReadField(2)) == item) {
                    std::vector<FieldValue> values(5);
                    values[4] = FieldValue::doubleValue(stock);
                    return store.ModifyRecord(values);
                }
            }
            return false;
        }
    };
    // Rebuilt in init() for each test function, so no stock change or deletion carries over into
    // the next.
    std::unique_ptr<Fixture> f_;
    // The table order; selectRow uses an index into it, which matches only while the filter is
    // off.
    const QStringList all_{"K001", "K002", "K003", "K004", "L0", "L5", "L6", "LN"};

private slots:
    void init()
    {
        f_ = std::make_unique<Fixture>();
        QVERIFY(f_->opened);
        f_->list.createColumns();
        // Columns must exist before reload() fills the rows.
        f_->list.reload();
    }
    void cleanup() { f_.reset(); }

    // Only plain ASCII digits with no sign, blank or fraction are accepted, from 0 up to
    // kMaximumLevel, which is 99999999. "100000000" is one above that. 4294967301 is 2^32 + 5, so
    // a parse that wrapped in 32 bits would yield 5 instead of rejecting it.
    void levelFromText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Level>("level");
        QTest::newRow("a level") << QByteArray("5") << Level(5);
        QTest::newRow("zero is a level") << QByteArray("0") << Level(0);
        QTest::newRow("leading zeros") << QByteArray("007") << Level(7);
        QTest::newRow("the highest") << QByteArray("99999999") << Level(LowStock::kMaximumLevel);
        QTest::newRow("above the highest") << QByteArray("100000000") << Level();
        QTest::newRow("far above, would wrap") << QByteArray("4294967301") << Level();
        QTest::newRow("empty") << QByteArray("") << Level();
        QTest::newRow("negative") << QByteArray("-1") << Level();
        QTest::newRow("plus sign") << QByteArray("+5") << Level();
        QTest::newRow("blank inside") << QByteArray("5 0") << Level();
        QTest::newRow("fraction") << QByteArray("5.0") << Level();
        QTest::newRow("word") << QByteArray("on") << Level();
        QTest::newRow("full-width digit") << QByteArray("５") << Level();
    }
    void levelFromText()
    {
        QFETCH(QByteArray, text);
        QFETCH(Level, level);
        QCOMPARE(LowStock::LevelFromText(text.toStdString()), level);
        // Every accepted level must also survive a trip through LevelText and back.
        if (level)
            QCOMPARE(LowStock::LevelFromText(LowStock::LevelText(level)), level);
    }

    // Kept as a whole number, a stock must still be low at exactly the levels where the stock
    // itself is at or under the level.
    void comparableStockJudgesAsTheStock_data()
    {
        // Stocks chosen at and just past whole numbers, beyond the int32 range (1e12 exceeds
        // 2147483647) and at both infinities.
        QTest::addColumn<double>("stock");
        QTest::newRow("whole") << 5.0;
        QTest::newRow("zero") << 0.0;
        QTest::newRow("just above a whole number") << 5.0000001;
        QTest::newRow("half") << 5.5;
        QTest::newRow("negative fraction") << -3.2;
        QTest::newRow("negative whole") << -3.0;
        QTest::newRow("above 32 bits") << 1e12;
        QTest::newRow("below 32 bits") << -1e12;
        QTest::newRow("the highest level") << double(LowStock::kMaximumLevel);
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }
    // For each level, IsLow on the kept value must agree with stock <= level. For 5.0000001 this
    // means not low at 5 but low at 6, so the kept value cannot be the stock rounded down. For
    // -3.2 it must be low at 0, and 1e12 must not be low even at the highest level.
    void comparableStockJudgesAsTheStock()
    {
        QFETCH(double, stock);
        const int32_t kept = LowStock::ComparableStock(stock);
        for (int32_t level : {0, 4, 5, 6, 99, LowStock::kMaximumLevel - 1, LowStock::kMaximumLevel})
            QVERIFY2(LowStock::IsLow(kept, level) == (stock <= level), qPrintable(QString::number(level)));
    }

    // stock <= level is false for NaN at every level, so NaN gets its own check: not low at 0 or
    // at the highest level.
    void notANumberIsNeverLow()
    {
        const int32_t kept = LowStock::ComparableStock(std::nan(""));
        QVERIFY(!LowStock::IsLow(kept, LowStock::kMaximumLevel));
        QVERIFY(!LowStock::IsLow(kept, 0));
    }

    void noLevelIsNoText()
    {
        // No level gives an empty string, while level 0 gives "0", so the two remain distinct.
        QCOMPARE(LowStock::LevelText(std::nullopt), std::string());
        QCOMPARE(LowStock::LevelText(0), std::string("0"));
    }

    // Stocks: K001 100, K002 200, K003 199, K004 200, L0 0, L5 5, L6 6, LN -3. At level 199 the
    // low rows are K001, K003 and all four L rows. With no level the filter hides nothing. A
    // search for "K00" finds only products of 100 or more, so at level 5 the filter leaves no row.
    void shownAndMarkedRows_data()
    {
        QTest::addColumn<Level>("level");
        QTest::addColumn<bool>("only");
        QTest::addColumn<QByteArray>("searchKey"); // empty: the whole table
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("marked");
        const QStringList all{"K001", "K002", "K003", "K004", "L0", "L5", "L6", "LN"};
        QTest::newRow("no level: nothing marked") << Level() << false << QByteArray() << all << QStringList();
        QTest::newRow("no level: the filter shows every row") << Level() << true << QByteArray() << all << QStringList();
        QTest::newRow("level 0 marks only empty and negative stock")
            << Level(0) << false << QByteArray() << all << QStringList{"L0", "LN"};
        QTest::newRow("level 5: at or under")
            << Level(5) << false << QByteArray() << all << QStringList{"L0", "L5", "LN"};
        QTest::newRow("level 5, only low") << Level(5) << true << QByteArray() << QStringList{"L0", "L5", "LN"}
                                           << QStringList{"L0", "L5", "LN"};
        QTest::newRow("level 199, only low") << Level(199) << true << QByteArray()
                                             << QStringList{"K001", "K003", "L0", "L5", "L6", "LN"}
                                             << QStringList{"K001", "K003", "L0", "L5", "L6", "LN"};
        QTest::newRow("level 5, search result, colours only")
            << Level(5) << false << QByteArray("L") << QStringList{"L0", "L5", "L6", "LN"}
            << QStringList{"L0", "L5", "LN"};
        QTest::newRow("level 5, only low within a search result")
            << Level(5) << true << QByteArray("L") << QStringList{"L0", "L5", "LN"} << QStringList{"L0", "L5", "LN"};
        QTest::newRow("only low, a search result with none low")
            << Level(5) << true << QByteArray("K00") << QStringList() << QStringList();
    }
    void shownAndMarkedRows()
    {
        QFETCH(Level, level);
        QFETCH(bool, only);
        QFETCH(QByteArray, searchKey);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, marked);
        // Set before and after the rows are loaded: both must end in the same list.
        for (bool setFirst : {true, false}) {
            // Each pass clears the filter and level before starting, so the second pass does not
            // begin from what the first pass left.
            ProductList& list = f_->list;
            list.setLowStockOnly(false);
            list.setLowStockLevel(std::nullopt);
            if (setFirst) {
                list.setLowStockLevel(level);
                list.setLowStockOnly(only);
            }
            // An empty key lists the whole table; the empty lambda is the callback run() takes.
            ProductSearch(f_->store, list, f_->dialogs).run(searchKey.toStdString(), [] {});
            if (!setFirst) {
                list.setLowStockLevel(level);
                list.setLowStockOnly(only);
            }
            QCOMPARE(itemNumbers(list), shown);
            QCOMPARE(markedItemNumbers(list), marked);
            // The first shown row is selected, or none at all when the filter leaves nothing.
            QCOMPARE(list.selectedRow(), shown.isEmpty() ? -1 : 0);
            // Each shown row's bookmark must match the one the model reports, so the records the
            // buttons act on follow the filtered rows and not table positions.
            for (int row = 0; row < list.rowCount(); ++row)
                QCOMPARE(list.rowBookmark(row), list.model()->index(row, 0).data(ProductListModel::BookmarkRole).toInt());
        }
        // Even a search whose hits are all hidden raises no message box, since the search itself
        // found rows.
        QVERIFY(f_->dialogs.boxes.empty());
    }

    // After a sale, an edit, a deletion or a new search the list is rebuilt from the table; the
    // filter stays and judges every product by its stock now.
    void filterStaysAcrossReloads()
    {
        // At level 5 before the changes, L0 (0), L5 (5) and LN (-3) are low.
        ProductList& list = f_->list;
        list.setLowStockLevel(5);
        list.setLowStockOnly(true);
        QCOMPARE(itemNumbers(list), (QStringList{"L0", "L5", "LN"}));

        QVERIFY(f_->setStock("L5", 50));  // restocked: leaves
        QVERIFY(f_->setStock("K002", 4)); // sold down: joins
        // After L5 goes to 50 and K002 to 4, the low rows are K002 (4), L0 and LN.
        list.reload();
        QCOMPARE(itemNumbers(list), (QStringList{"K002", "L0", "LN"}));

        ProductSearch search(f_->store, list, f_->dialogs);
        search.run(std::string("K"), [] {});
        QCOMPARE(itemNumbers(list), QStringList{"K002"});
        // A key of one blank is taken as empty.
        search.run(std::string(" "), [] {}); // an empty key lists the whole table again
        QCOMPARE(itemNumbers(list), (QStringList{"K002", "L0", "LN"}));

        // Row 1 of the filtered list is L0, so the deletion removes L0 and the table goes from 8
        // records to 7.
        list.selectRow(1);
        ProductDeletion(f_->store, list, f_->dialogs).run();
        QCOMPARE(itemNumbers(list), (QStringList{"K002", "LN"}));
        QCOMPARE(f_->store.RecordCount(), 7);

        list.setLowStockOnly(false);
        QCOMPARE(itemNumbers(list), (QStringList{"K001", "K002", "K003", "K004", "L5", "L6", "LN"}));
        QCOMPARE(markedItemNumbers(list), (QStringList{"K002", "LN"}));
    }

    // A product the filter keeps stays selected; one it hides gives way to the first shown row,
    // and that row, not the hidden one, is still selected when the filter is turned off.
    void filterKeepsTheSelectedProduct_data()
    {
        QTest::addColumn<QByteArray>("selected");
        QTest::addColumn<QByteArray>("selectedWhileOn"); // empty: no row
        QTest::addColumn<QByteArray>("selectedAfter");
        QTest::newRow("a low product stays selected") << QByteArray("LN") << QByteArray("LN") << QByteArray("LN");
        QTest::newRow("a product the filter hides gives way to the first")
            << QByteArray("K004") << QByteArray("L0") << QByteArray("L0");
    }
    void filterKeepsTheSelectedProduct()
    {
        QFETCH(QByteArray, selected);
        QFETCH(QByteArray, selectedWhileOn);
        QFETCH(QByteArray, selectedAfter);
        ProductList& list = f_->list;
        list.setLowStockLevel(5);
        list.selectRow(static_cast<int>(all_.indexOf(QString::fromLatin1(selected))));
        // The spies are attached after the level is set, so last() reports the signals sent by
        // turning the filter on and off.
        QSignalSpy buttons(&list, &ProductList::recordButtonsUpdated);
        QSignalSpy scrolls(&list, &ProductList::scrollRequested);

        list.setLowStockOnly(true);
        QCOMPARE(QString::fromStdString(list.cellText(list.selectedRow(), 1)), QString::fromLatin1(selectedWhileOn));
        // Turning the filter on re-sends the button state and asks the view to scroll to the
        // selected row.
        QCOMPARE(buttons.last().at(0).toBool(), true);
        QCOMPARE(scrolls.last().at(0).toInt(), list.selectedRow());

        list.setLowStockOnly(false);
        QCOMPARE(list.rowCount(), 8);
        QCOMPARE(QString::fromStdString(list.cellText(list.selectedRow(), 1)), QString::fromLatin1(selectedAfter));
        QCOMPARE(scrolls.last().at(0).toInt(), list.selectedRow());
    }

    // A filter that leaves no row must take the record buttons away, though clearing the
    // selection on its own does not.
    void emptyFilteredListDisablesButtons()
    {
        // With L0 and LN at 9, the stocks are 100, 200, 199, 200, 9, 5, 6, 9, so at level 4 none
        // is low.
        ProductList& list = f_->list;
        QVERIFY(f_->setStock("L0", 9));
        QVERIFY(f_->setStock("LN", 9));
        list.reload();
        list.setLowStockLevel(4);
        QSignalSpy buttons(&list, &ProductList::recordButtonsUpdated);
        list.setLowStockOnly(true);
        QCOMPARE(list.rowCount(), 0);
        QCOMPARE(list.selectedRow(), -1);
        QCOMPARE(buttons.last().at(0).toBool(), false);
        // Raising the level to 5 while the filter is on rebuilds the shown rows at once: L5
        // appears, is selected, and the buttons come back.
        list.setLowStockLevel(5);
        QCOMPARE(itemNumbers(list), QStringList{"L5"});
        QCOMPARE(list.selectedRow(), 0);
        QCOMPARE(buttons.last().at(0).toBool(), true);
    }

    // Taking the level away while the filter is on shows every row again, unmarked.
    void removingTheLevelShowsEveryRow()
    {
        // At level 5 with the filter on, row 0 is L0, the selected product.
        ProductList& list = f_->list;
        list.setLowStockLevel(5);
        list.setLowStockOnly(true);
        QCOMPARE(list.rowCount(), 3);
        list.setLowStockLevel(std::nullopt);
        QCOMPARE(itemNumbers(list), all_);
        QCOMPARE(markedItemNumbers(list), QStringList());
        // L0 is now at row 4 of the full list but is still the selected one.
        QCOMPARE(list.cellText(list.selectedRow(), 1), std::string("L0")); // still the product chosen
    }

    // Changing only the colours repaints the rows without rebuilding them: the selection and
    // the current row stay where the user left them.
    void levelAloneKeepsTheRows()
    {
        // Row 6 is L6, which stays selected after both changes.
        ProductList& list = f_->list;
        list.selectRow(6);
        QSignalSpy resets(list.model(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
        list.setLowStockLevel(5);
        list.setLowStockLevel(6);
        QCOMPARE(resets.count(), 0);
        // One dataChanged per level change, limited to the foreground role; no reset, so the rows
        // are not rebuilt.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(2).value<QList<int>>(), QList<int>{Qt::ForegroundRole});
        QCOMPARE(list.selectedRow(), 6);
        // At level 6, L6 joins L0, L5 and LN.
        QCOMPARE(markedItemNumbers(list), (QStringList{"L0", "L5", "L6", "LN"}));
    }

    // A record appended while the filter is on is loaded but shown only when it is low.
    void appendedRecordFollowsTheFilter()
    {
        // appendCurrentRecord adds the store's current record, which after AddRecord is the one
        // just added.
        ProductList& list = f_->list;
        list.setLowStockLevel(5);
        list.setLowStockOnly(true);
        QVERIFY(f_->add("M9", FieldValue::doubleValue(9)));
        // M9 (stock 9) is loaded but not low at 5, so it stays hidden.
        list.model()->appendCurrentRecord(f_->store);
        QCOMPARE(itemNumbers(list), (QStringList{"L0", "L5", "LN"}));
        QVERIFY(f_->add("M1", FieldValue::doubleValue(1)));
        // The spy starts after M9, so it sees only M1's insertion, at row 3 of the shown rows,
        // right after L0, L5 and LN.
        QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
        list.model()->appendCurrentRecord(f_->store);
        QCOMPARE(itemNumbers(list), (QStringList{"L0", "L5", "LN", "M1"}));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 3);
        list.setLowStockOnly(false);
        // M9 was loaded while hidden and shows up in table order once the filter is off.
        QCOMPARE(itemNumbers(list), QStringList(all_) << "M9" << "M1");
    }
};

// A core application without widgets: only the list and its model are used here, no view.
QTEST_GUILESS_MAIN(TestLowStock)
#include "tst_lowstock.moc"
