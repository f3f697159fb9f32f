// Reload, search and a scanned item number on a 100,000-product table, timed with QBENCHMARK.
// Built but not registered with ctest: run it by hand to see whether a reload still feels instant.
#include "CatalogueFixture.h"
#include "FakeDialogs.h"
#include "ProductList.h"
#include "ProductSearch.h"
#include "ScanSale.h"

#include <QTest>

class BenchProductList : public QObject {
    Q_OBJECT

    SeedTable seed_;
    RecordStore store_;
    FakeDialogs dialogs_;

private slots:
    void initTestCase()
    {
        QVERIFY(seed_.open(store_));
        for (int i = 4; i < 100000; ++i) {
            const std::string number = std::to_string(i);
            QVERIFY(store_.AddRecord({FieldValue::text(gbk("商品") + number), FieldValue::text("N" + number),
                                      FieldValue::floatValue(i / 4.0f), FieldValue::text(gbk("件")),
                                      FieldValue::intValue(i), FieldValue::text(gbk("备注"))}));
        }
        QCOMPARE(store_.RecordCount(), 100000);
    }

    void reload()
    {
        ProductList list(store_, dialogs_);
        list.createColumns();
        QBENCHMARK {
            list.reload();
        }
        QCOMPARE(list.rowCount(), 100000);
    }

    void searchWithOneMatch()
    {
        std::vector<int> positions;
        QBENCHMARK {
            positions = ProductSearch::matchingPositions(store_, "n99999");
        }
        QCOMPARE(positions, std::vector<int>{100000});
    }

    // A scanned item number: the whole table is read before the sale window may open.
    void scannedItemNumber()
    {
        std::optional<int> position;
        QBENCHMARK {
            position = ScannedProductPosition(store_, std::string("n99999"));
        }
        QCOMPARE(position.value_or(0), 100000);
    }
};

QTEST_GUILESS_MAIN(BenchProductList)
#include "bench_productlist.moc"
