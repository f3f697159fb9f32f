// Which texts in the search box count as a scanned item number, on the seed table with a few
// products added: the whole item number of exactly one product, compared as the search compares.
#include "CatalogueFixture.h"
#include "ProductField.h"
#include "RecordStore.h"
#include "ScanSale.h"
#include "ShopStore.h"

#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(std::optional<std::string>)

class TestScanSale : public QObject {
    Q_OBJECT

    SeedTable seed_;
    RecordStore store_;

    bool add(const char* nameUtf8, const std::string& itemNumber)
    {
        return store_.AddRecord({FieldValue::text(gbk(nameUtf8)), FieldValue::text(itemNumber), FieldValue::floatValue(3),
                                 FieldValue::text(gbk("件")), FieldValue::intValue(10), FieldValue::text(std::string())});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(seed_.open(store_));
        QCOMPARE(store_.RecordCount(), 4); // K001 .. K004
        QVERIFY(add("重号一", "DUP"));        // 5
        QVERIFY(add("重号二", "dup"));        // 6: the same item number, letters aside
        QVERIFY(add("带空格", "  P9 "));      // 7
        QVERIFY(add("中文货号", gbk("货号甲"))); // 8
        QVERIFY(add("K009", "X1"));           // 9: an item number elsewhere in a name
    }

    void scannedProduct_data()
    {
        QTest::addColumn<std::optional<std::string>>("boxText");
        QTest::addColumn<int>("position"); // 0: no scanned product, the search runs

        using Text = std::optional<std::string>;
        QTest::newRow("whole item number") << Text("K002") << 2;
        QTest::newRow("letters without case") << Text("k004") << 4;
        QTest::newRow("blanks and full-width blanks trimmed") << Text(" K003" + gbk("　")) << 3;
        QTest::newRow("stored with blanks") << Text("p9") << 7;
        QTest::newRow("Chinese item number") << Text(gbk("货号甲")) << 8;
        QTest::newRow("start of an item number") << Text("K00") << 0;
        QTest::newRow("more than an item number") << Text("K0021") << 0;
        QTest::newRow("inside an item number") << Text(gbk("号甲")) << 0;
        QTest::newRow("a name") << Text(gbk("测试商品")) << 0;
        QTest::newRow("item number only as a name") << Text("K009") << 0;
        QTest::newRow("two products share it") << Text("Dup") << 0;
        QTest::newRow("only blanks") << Text("  ") << 0;
        QTest::newRow("empty") << Text("") << 0;
        QTest::newRow("not writable in GBK") << Text() << 0;
    }

    void scannedProduct()
    {
        QFETCH(std::optional<std::string>, boxText);
        QFETCH(int, position);
        const std::optional<int> found = ScannedProductPosition(store_, boxText);
        QCOMPARE(found.value_or(0), position);

        // The same decision over rows a shop store gives (every product here, so every candidate).
        std::vector<ProductRow> rows;
        for (int at = 1; at <= store_.RecordCount(); ++at) {
            QVERIFY(store_.GoToRecord(at));
            ProductRow row;
            row.bookmark = at;
            row.itemNumber = store_.ReadField(fieldNumber(ItemNumberField)).bytes;
            rows.push_back(row);
        }
        const std::optional<size_t> index = ScannedProductIndex(rows, boxText);
        QCOMPARE(index ? rows[*index].bookmark : 0, position);
    }

    // Trail bytes of GBK characters may be ASCII letters; a whole-text comparison is still
    // one of whole characters, and blanks are trimmed only as whole characters.
    void sameItemNumber_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << QByteArray("AB1") << QByteArray("ab1") << true;
        QTest::newRow("trailing full-width blank") << QByteArray("AB1\xA1\xA1") << QByteArray("AB1") << true;
        QTest::newRow("A1 A1 as the tail of a character") << QByteArray("\xB0\xA1\xA1") << QByteArray("\xB0\xA1") << false;
        QTest::newRow("different length") << QByteArray("AB") << QByteArray("AB1") << false;
        QTest::newRow("empty key") << QByteArray("") << QByteArray("") << false;
    }

    void sameItemNumber()
    {
        QFETCH(QByteArray, item);
        QFETCH(QByteArray, key);
        QFETCH(bool, same);
        QCOMPARE(SameItemNumber(item.toStdString(), key.toStdString()), same);
    }
};

QTEST_GUILESS_MAIN(TestScanSale)
#include "tst_scansale.moc"
