// The report grid as laid out from the list: cells, sizes, the merged and shaded summary row,
// font heights, title and margins, for the sample products and the awkward lists.
#include "ExportFixture.h"
#include "ProductReport.h"
#include "ReportGrid.h"

#include <QTest>

using Rows = std::vector<std::vector<std::string>>;
// Lets the row tables travel as a QTest data column.
Q_DECLARE_METATYPE(Rows)

class TestProductReport : public QObject {
    Q_OBJECT

private slots:
    void sampleProducts();
    void summary_data();
    void summary();
    void narrowListKeepsSummaryInside();
    void earlierReportLeavesNothing();
    void lowStockOnlyReportsTheRowsShown();
    void marginsSetTogether();
};

void TestProductReport::sampleProducts()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    ReportGrid grid;
    BuildProductReport(f.list(), grid);

    QCOMPARE(grid.printTitle().text, gbk("商品资料详细报表"));
    QCOMPARE(grid.printTitle().fontFace, gbk("微软雅黑"));
    QCOMPARE(grid.printTitle().height, 26);
    QCOMPARE(grid.printTitle().bold, false);
    QCOMPARE(grid.printTitle().alignment, TitleAlignment::Centre);

    // The title row, the four products and the summary row.
    QCOMPARE(grid.rowCount(), 6);
    QCOMPARE(grid.columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(grid.cellText(0, c), productTitles()[c]);
        QCOMPARE(grid.columnWidth(c), 83);
        // The title row keeps the default font height; the data and summary rows below use 14.
        QCOMPARE(grid.fontHeight(0, c), ReportGrid::kDefaultFontHeight);
    }
    const std::vector<std::string> first{gbk("测试商品"), "K001", gbk("25 元"), gbk("个"), "100", gbk("T恤")};
    for (int c = 0; c < 6; ++c)
        QCOMPARE(grid.cellText(1, c), first[c]);
    QCOMPARE(grid.cellText(4, 1), std::string("K004"));
    QCOMPARE(grid.cellText(4, 4), std::string("200"));

    // 4 counts the product rows and 699 sums their stock cells: 100 for K001, 199 for K003 and 200
    // for K004, which leaves 200 for the fourth.
    QCOMPARE(grid.cellText(5, 0), gbk("报表商品共计：  4  种 ，总计：  699  件"));
    QCOMPARE(grid.merges(), (std::vector<GridRange>{GridRange{5, 0, 5, 5}}));
    for (int r = 0; r < 6; ++r) {
        QCOMPARE(grid.rowHeight(r), 24);
        for (int c = 0; c < 6; ++c) {
            // Only the summary row is shaded; every other cell stays white.
            QCOMPARE(grid.backgroundColour(r, c), (r == 5 ? Colour{0xF0, 0xF0, 0xF0} : ReportGrid::kWhite));
            if (r > 0)
                QCOMPARE(grid.fontHeight(r, c), 14);
        }
    }

    const std::pair<PrintMargin, int> margins[] = {
        {PrintMargin::Left, 40}, {PrintMargin::Right, 40}, {PrintMargin::Top, 20}, {PrintMargin::Bottom, 20},
        {PrintMargin::HeaderBand, 80}, {PrintMargin::FooterBand, 60}, {PrintMargin::HeaderGap, 60}};
    for (const auto& [kind, value] : margins)
        QCOMPARE(grid.printMargin(kind), value);
}

void TestProductReport::summary_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("summary");

    // An empty list still gets the title and summary rows, counting 0 of each.
    QTest::newRow("empty list") << Rows{} << QStringLiteral(u"报表商品共计：  0  种 ，总计：  0  件");
    QTest::newRow("a negative stock lowers the total")
        << Rows{{"a", "1", "", "", "50", ""}, {"b", "2", "", "", "-80", ""}}
        << QStringLiteral(u"报表商品共计：  2  种 ，总计：  -30  件");
    // The stock text with a unit after 12 counts as 12, while abc and an empty text count as 0,
    // giving 12.
    QTest::newRow("stock texts read by their leading number")
        << Rows{{"a", "1", "", "", gbk("12件"), ""}, {"b", "2", "", "", "abc", ""}, {"c", "3", "", "", "", ""}}
        << QStringLiteral(u"报表商品共计：  3  种 ，总计：  12  件");
    // 2147483647 is the largest 32-bit int; two of them sum to 4294967294, so the total must be
    // kept in a wider type.
    QTest::newRow("a total beyond 32 bits is not wrapped")
        << Rows{{"a", "1", "", "", "2147483647", ""}, {"b", "2", "", "", "2147483647", ""}}
        << QStringLiteral(u"报表商品共计：  2  种 ，总计：  4294967294  件");
}

void TestProductReport::summary()
{
    QFETCH(Rows, rows);
    QFETCH(QString, summary);

    ListFixture f;
    f.setRows(rows);
    ReportGrid grid;
    BuildProductReport(f.list(), grid);

    const int n = int(rows.size());
    // One grid row per list row, plus the title and the summary rows.
    QCOMPARE(grid.rowCount(), n + 2);
    QCOMPARE(toQString(grid.cellText(n + 1, 0)), summary);
    QCOMPARE(grid.mergeAt(n + 1, 5), (std::optional<GridRange>{GridRange{n + 1, 0, n + 1, 5}}));
    QCOMPARE(grid.cellText(0, 4), gbk("库存"));
}

// With fewer than six columns the summary range is cut to the grid instead of reaching past it.
void TestProductReport::narrowListKeepsSummaryInside()
{
    ListFixture f;
    f.setRows({{"a", "b", "c", "d"}}, {gbk("名称"), gbk("货号"), gbk("单价"), gbk("单位")});
    ReportGrid grid;
    BuildProductReport(f.list(), grid);

    QCOMPARE(grid.columnCount(), 4);
    // Four columns get 125 each, against 83 each for six.
    QCOMPARE(grid.columnWidth(0), 125);
    // The merge stops at column 3, the last one the grid has.
    QCOMPARE(grid.merges(), (std::vector<GridRange>{GridRange{2, 0, 2, 3}}));
    QCOMPARE(grid.cellText(2, 0), gbk("报表商品共计：  1  种 ，总计：  0  件"));
    QCOMPARE(grid.backgroundColour(2, 3), (Colour{0xF0, 0xF0, 0xF0}));
}

// A shorter report followed by a longer one: the old summary row must not stay merged or shaded.
void TestProductReport::earlierReportLeavesNothing()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    ReportGrid grid;
    BuildProductReport(f.list(), grid);
    QVERIFY(grid.mergeAt(5, 0));

    // Eight rows of stock 1 give ten grid rows, and row 5, the old summary, now holds an ordinary
    // data row.
    f.setRows(Rows(8, {"x", "y", "z", "u", "1", "v"}));
    BuildProductReport(f.list(), grid);
    QCOMPARE(grid.rowCount(), 10);
    QVERIFY(!grid.mergeAt(5, 0));
    QCOMPARE(grid.backgroundColour(5, 0), ReportGrid::kWhite);
    QCOMPARE(grid.cellText(5, 1), std::string("y"));
    QCOMPARE(grid.merges(), (std::vector<GridRange>{GridRange{9, 0, 9, 5}}));
    QCOMPARE(grid.cellText(9, 0), gbk("报表商品共计：  8  种 ，总计：  8  件"));
}

// The margins dialog hands over all seven at once, in the order of their kinds.
void TestProductReport::marginsSetTogether()
{
    ReportGrid grid;
    // The values go in the order Left, Right, Top, Bottom, HeaderBand, FooterBand, HeaderGap; the
    // -7 for the last is expected back as 0.
    grid.setPrintMargins({1, 2, 3, 4, 5, 6, -7});
    QCOMPARE(grid.printMargin(PrintMargin::Left), 1);
    QCOMPARE(grid.printMargin(PrintMargin::Right), 2);
    QCOMPARE(grid.printMargin(PrintMargin::Top), 3);
    QCOMPARE(grid.printMargin(PrintMargin::Bottom), 4);
    QCOMPARE(grid.printMargin(PrintMargin::HeaderBand), 5);
    QCOMPARE(grid.printMargin(PrintMargin::FooterBand), 6);
    QCOMPARE(grid.printMargin(PrintMargin::HeaderGap), 0); // never negative
    QCOMPARE(grid.printMargins(), (ReportGrid::PrintMargins{1, 2, 3, 4, 5, 6, 0}));
}

// With only low stock shown the report is a reorder list: those rows, counted and summed alone.
void TestProductReport::lowStockOnlyReportsTheRowsShown()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    // Level 199 with only-low on leaves K001 (100) and K003 (199); the summary counts 2 and sums
    // 100 + 199 = 299.
    f.seed->list.setLowStockLevel(199);
    f.seed->list.setLowStockOnly(true);
    ReportGrid grid;
    BuildProductReport(f.list(), grid);

    // Title, the two rows shown and the summary.
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.cellText(1, 1), std::string("K001"));
    QCOMPARE(grid.cellText(1, 4), std::string("100"));
    QCOMPARE(grid.cellText(2, 1), std::string("K003"));
    QCOMPARE(grid.cellText(2, 4), std::string("199"));
    QCOMPARE(grid.cellText(3, 0), gbk("报表商品共计：  2  种 ，总计：  299  件"));

    // Off again, the next report holds every product.
    f.seed->list.setLowStockOnly(false);
    BuildProductReport(f.list(), grid);
    // All four products plus title and summary again.
    QCOMPARE(grid.rowCount(), 6);
}

QTEST_GUILESS_MAIN(TestProductReport)
#include "tst_productreport.moc"
