// The report on paper: rendered to PDF with Qt's own writer and read back with pdftotext, so the
// title, the table, its page breaks and its placement are checked as a printer would get them.
#include "ExportFixture.h"
#include "FakeDialogs.h"
#include "ProductReport.h"
#include "ProductReportPreview.h"
#include "ReportGrid.h"
#include "ReportRenderer.h"

#include <QApplication>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

// Text in reading order, lines kept as laid out on the page.
QString pdfToText(const QString& pdf, const QStringList& options = {"-layout"})
{
    // Runs pdftotext from the PATH, with "-" sending the text to standard output as UTF-8.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), options + QStringList{"-enc", "UTF-8", pdf, "-"});
    // A run that does not finish within 60 s, or that exits non-zero, yields an empty string,
    // which the callers' checks then reject.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString squeezed(QString text)
{
    // Removes all whitespace, so column padding and line breaks from the layout output do not
    // affect substring checks; the cells of a row join into one string.
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

ReportRenderer::Result renderToPdf(const ReportGrid& grid, const QString& path)
{
    // The grid is rendered straight to an A4 PDF without a printer or dialogs; the renderer's
    // result is passed back for the test to compare.
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    return ReportRenderer(grid).render(pdf);
}


// Words with their boxes in points, from pdftotext's bounding-box output.
QMultiHash<QString, QRectF> wordBoxes(const QString& pdf, QSizeF* pageSize)
{
    // With -bbox, pdftotext writes HTML with a page element and one word element per word,
    // coordinates in points from the top left.
    const QString html = pdfToText(pdf, {"-bbox"});
    const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\""));
    // Only the first page element is read; pageSize is left untouched when none matches.
    const auto pm = page.match(html);
    if (pm.hasMatch())
        *pageSize = QSizeF(pm.captured(1).toDouble(), pm.captured(2).toDouble());
    QMultiHash<QString, QRectF> words;
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Keyed by the word's text. A word that is never found gives a default QRectF, which
        // isNull() detects.
        words.insert(m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
    }
    return words;
}

// 72 points per inch over 25.4 mm per inch, about 2.835 points per millimetre.
constexpr double kPointsPerMm = 72.0 / 25.4;

} // namespace

class TestReportRender : public QObject {
    Q_OBJECT

private slots:
    void sampleReportOnOnePage();
    void tableFillsPageWidthInsideMargins();
    void longListBreaksIntoPages();
    void emptyListStillPrints();
    void longTextsAreNeverCut_data();
    void longTextsAreNeverCut();
    void printerThatCannotStart();
    void previewOpensOverTheReport();
};

void TestReportRender::sampleReportOnOnePage()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    ReportGrid grid;
    BuildProductReport(f.list(), grid);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    QCOMPARE(renderToPdf(grid, pdf), ReportRenderer::Result::Printed);

    const QString text = pdfToText(pdf);
    QVERIFY(!text.isEmpty());
    // pdftotext ends each page with a form feed, so one form feed means one page.
    QCOMPARE(text.count(u'\f'), 1); // one page
    const QString flat = squeezed(text);
    QVERIFY(flat.contains(QStringLiteral(u"商品资料详细报表")));
    QVERIFY(flat.contains(QStringLiteral(u"名称货号单价单位库存备注")));
    // Each product row's cells, concatenated and squeezed, must appear in that order somewhere in
    // the squeezed text.
    for (int r = 0; r < f.list().rowCount(); ++r) {
        QString row;
        for (int c = 0; c < f.list().columnCount(); ++c)
            row += toQString(f.list().cellText(r, c));
        QVERIFY2(flat.contains(squeezed(row)), qPrintable(row));
    }
    // The seed list totals 4 products and 699 pieces.
    QVERIFY(flat.contains(QStringLiteral(u"报表商品共计：4种，总计：699件")));
}

// Margins of 4 mm left and right, the table scaled over the rest; title band from 2 to 10 mm,
// the table from 16 mm down.
void TestReportRender::tableFillsPageWidthInsideMargins()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    ReportGrid grid;
    BuildProductReport(f.list(), grid);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    QCOMPARE(renderToPdf(grid, pdf), ReportRenderer::Result::Printed);

    QSizeF page;
    const auto words = wordBoxes(pdf, &page);
    QVERIFY(page.width() > 500);
    // For A4 at about 595.3 pt wide, left is about 11.3 pt and each of the six columns about
    // (595.3 − 22.7) / 6 ≈ 95.4 pt.
    const double left = 4 * kPointsPerMm;
    const double columnWidth = (page.width() - 2 * left) / 6;

    const QRectF title = words.value(QStringLiteral(u"商品资料详细报表"));
    QVERIFY(!title.isNull());
    QVERIFY(qAbs(title.center().x() - page.width() / 2) < 3);
    // The title band runs from 2 to 10 mm, so its centre should be near 6 mm, about 17 pt down.
    QVERIFY(qAbs(title.center().y() - 6 * kPointsPerMm) < 4);

    const QRectF first = words.value(QStringLiteral(u"名称"));
    const QRectF last = words.value(QStringLiteral(u"备注"));
    QVERIFY(!first.isNull() && !last.isNull());
    // The first header word centres in column 1, near 11.3 + 47.7 ≈ 59 pt; the last centres in
    // column 6, near 11.3 + 5.5 × 95.4 ≈ 536 pt.
    QVERIFY2(qAbs(first.center().x() - (left + columnWidth / 2)) < 3, qPrintable(QString::number(first.center().x())));
    QVERIFY2(qAbs(last.center().x() - (left + 5.5 * columnWidth)) < 3, qPrintable(QString::number(last.center().x())));
    // A row is 24 of the 83 grid units a column spans: about 24 × 95.4 / 83 ≈ 27.6 pt. The header
    // centre is therefore near 45.4 + 13.8 ≈ 59 pt down.
    const double rowHeight = 24 * columnWidth / 83;
    QVERIFY(qAbs(first.center().y() - (16 * kPointsPerMm + rowHeight / 2)) < 4);
}

void TestReportRender::longListBreaksIntoPages()
{
    ListFixture f;
    std::vector<std::vector<std::string>> rows;
    for (int r = 1; r <= 200; ++r)
        rows.push_back({gbk("货品") + QString::asprintf("%03d", r).toStdString(), "K", "", "", "1", ""});
    f.setRows(rows);
    ReportGrid grid;
    BuildProductReport(f.list(), grid);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("long.pdf");
    QCOMPARE(renderToPdf(grid, pdf), ReportRenderer::Result::Printed);

    QStringList pages = pdfToText(pdf).split(u'\f');
    // The text after the last form feed is not a page.
    pages.removeLast(); // after the last form feed
    QVERIFY(pages.size() >= 3);
    // Every page repeats the title and the header row.
    for (const QString& page : pages) {
        QVERIFY(squeezed(page).contains(QStringLiteral(u"商品资料详细报表")));
        QVERIFY(squeezed(page).contains(QStringLiteral(u"名称货号单价单位库存备注")));
    }
    const QString all = pages.join(QString());
    for (int r = 1; r <= 200; ++r)
        QCOMPARE(all.count(QStringLiteral(u"货品") + QString::asprintf("%03d", r)), 1);
    for (int i = 0; i + 1 < pages.size(); ++i)
        QVERIFY(!squeezed(pages[i]).contains(QStringLiteral(u"报表商品共计")));
    // Every row has stock 1, so 200 products give 200 pieces; the summary appears only on the last
    // page.
    QVERIFY(squeezed(pages.last()).contains(QStringLiteral(u"报表商品共计：200种，总计：200件")));
}

void TestReportRender::emptyListStillPrints()
{
    ListFixture f;
    f.setRows({});
    ReportGrid grid;
    BuildProductReport(f.list(), grid);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("empty.pdf");
    QCOMPARE(renderToPdf(grid, pdf), ReportRenderer::Result::Printed);
    const QString flat = squeezed(pdfToText(pdf));
    // As one unbroken squeezed string, the title, the header and a zero summary must follow each
    // other with no rows between them.
    QVERIFY(flat.contains(QStringLiteral(u"商品资料详细报表名称货号单价单位库存备注报表商品共计：0种，总计：0件")));
}

void TestReportRender::longTextsAreNeverCut_data()
{
    QTest::addColumn<int>("row");          // 0-based product row that holds the long text
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rowGrows");    // too long even in the smallest font: wrapped

    // The price and item-number rows are expected to fit by shrinking their font; the two notes
    // are expected to wrap and make their row taller.
    QTest::newRow("price in exponent form") << 1 << 2 << QStringLiteral(u"1.23457e+006 元") << false;
    QTest::newRow("largest price") << 1 << 2 << QStringLiteral(u"3.4e+038 元") << false;
    QTest::newRow("long item number") << 1 << 1 << QStringLiteral("K0123456789AB") << false;
    QTest::newRow("note of many characters")
        << 1 << 5 << QStringLiteral(u"长备注甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥") << true;
    QTest::newRow("note without a break") << 2 << 5 << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdef")
                                          << true;
}

// Every text is on paper whole; a shrunk text keeps its row at 24 units, a wrapped one makes its
// row taller, and the rows around keep their height and font.
void TestReportRender::longTextsAreNeverCut()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, rowGrows);

    ListFixture f;
    std::vector<std::vector<std::string>> rows;
    for (int r = 1; r <= 5; ++r)
        rows.push_back({gbk("商品"), "K00" + std::to_string(r), gbk("25 元"), gbk("个"), "100", ""});
    // Only the chosen cell of the five uniform rows is replaced.
    rows[row][column] = fromQString(text).value();
    f.setRows(rows);
    ReportGrid grid;
    BuildProductReport(f.list(), grid);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("long.pdf");
    QCOMPARE(renderToPdf(grid, pdf), ReportRenderer::Result::Printed);

    // -raw keeps the order of the content stream, so a text wrapped over several lines still reads
    // as one string once squeezed.
    QVERIFY2(squeezed(pdfToText(pdf, {"-raw"})).contains(squeezed(text)), qPrintable(pdfToText(pdf, {"-raw"})));

    QSizeF page;
    const auto words = wordBoxes(pdf, &page);
    // For A4 this is about 95.4 / 83 ≈ 1.15 pt per unit.
    const double unit = (page.width() - 2 * 4 * kPointsPerMm) / 6 / 83; // points per grid unit
    // Each row's item number; the long one is itself the item number of its row.
    QList<QRectF> items;
    for (int r = 0; r < 5; ++r)
        items << words.value(r == row && column == 1 ? text : QStringLiteral("K00%1").arg(r + 1));
    for (const QRectF& item : items)
        QVERIFY(!item.isNull());
    // The font reference is a row whose item number was not replaced: row 0, or row 1 when row 0
    // holds the long text.
    const QRectF normal = items[row == 0 ? 1 : 0];
    // Nothing drawn in the product rows runs past its column's edge, where the paper cuts it.
    const double left = 4 * kPointsPerMm;
    const double columnWidth = 83 * unit;
    for (auto it = words.cbegin(); it != words.cend(); ++it) {
        const QRectF& box = it.value();
        // Only words whose centres lie between the first row's top and the last row's bottom are
        // checked, which leaves out the title, the header and the summary.
        if (box.center().y() < items[0].top() || box.center().y() > items[4].bottom())
            continue;
        // The column is taken from the word's centre. With 95.4 pt columns, a centre at 200 pt
        // gives floor((200 − 11.3) / 95.4) = 1, so the column spans from about 106.7 to 202.1 pt.
        const double columnLeft = left + std::floor((box.center().x() - left) / columnWidth) * columnWidth;
        QVERIFY2(box.left() >= columnLeft && box.right() <= columnLeft + columnWidth,
                 qPrintable(it.key() + QStringLiteral(" crosses its column's edge")));
    }
    for (int r = 0; r < 5; ++r) {
        if (r + 1 < 5) {
            // Consecutive item numbers lie half a row from each shared border, so the distance
            // between them is half of each row's height added together.
            const double pitch = items[r + 1].center().y() - items[r].center().y(); // half of each row
            const bool grown = rowGrows && (r == row || r + 1 == row);
            // Unchanged neighbours stay 24 units apart within 0.5 pt; a pair next to a wrapped row
            // must be more than 26 units apart.
            QVERIFY2(grown ? pitch > 26 * unit : qAbs(pitch - 24 * unit) < 0.5,
                     qPrintable(QStringLiteral("rows %1-%2: %3 units").arg(r).arg(r + 1).arg(pitch / unit)));
        }
        // Every item number except a replaced one must keep the normal font height.
        if (r != row || column != 1)
            QVERIFY(qAbs(items[r].height() - normal.height()) < 0.01); // the normal font
    }
    if (!rowGrows) {
        // Drawn smaller, but not below the readable least.
        const QRectF shrunk = words.value(text.split(u' ').first());
        QVERIFY(!shrunk.isNull());
        QVERIFY(shrunk.height() < normal.height());
        // At least the normal height scaled by kSmallestFontHeight over 14, with half a point of
        // slack.
        QVERIFY(shrunk.height() >= normal.height() * ReportGrid::kSmallestFontHeight / 14 - 0.5);
    }
}

void TestReportRender::printerThatCannotStart()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    FakeDialogs dialogs;
    ProductReportPreview report(f.list(), dialogs, nullptr);
    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The output file is placed in a directory that does not exist, so the printer cannot begin
    // writing.
    printer.setOutputFileName(dir.filePath("missing/report.pdf"));

    report.paint(printer);
    // The failure is reported through FakeDialogs as exactly one error box.
    QCOMPARE(dialogs.boxes.size(), size_t(1));
    QCOMPARE(dialogs.boxes[0].text, gbk("打印机初始化出错,请检查打印设置!"));
    QCOMPARE(dialogs.boxes[0].title, gbk("错误"));
    QCOMPARE(dialogs.boxes[0].icon, MessageIcon::Error);

    printer.setOutputFileName(dir.filePath("report.pdf"));
    // With a valid path the same report prints, and no further box is added.
    report.paint(printer);
    QCOMPARE(dialogs.boxes.size(), size_t(1));
    QVERIFY(QFileInfo(dir.filePath("report.pdf")).size() > 0);
}

void TestReportRender::previewOpensOverTheReport()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    FakeDialogs dialogs;
    QWidget owner;
    ProductReportPreview report(f.list(), dialogs, &owner);

    QString title;
    bool modal = false;
    // No context object here: the lambda runs inside exec()'s modal loop and closes the preview
    // itself.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        title = preview->windowTitle();
        modal = preview->isModal();
        preview->reject();
    });
    report.exec();

    QCOMPARE(title, QStringLiteral(u"打印预览"));
    QVERIFY(modal);
    // After exec() the grid holds the built report; the summary cell at row 5, column 0 keeps its
    // padded spacing, which the PDF checks remove by squeezing.
    QCOMPARE(report.grid().cellText(5, 0), gbk("报表商品共计：  4  种 ，总计：  699  件"));
    QVERIFY(dialogs.boxes.empty());
}

QTEST_MAIN(TestReportRender)
#include "tst_reportrender.moc"
