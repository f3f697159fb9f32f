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

namespace {

// Text in reading order, lines kept as laid out on the page.
QString pdfToText(const QString& pdf, const QStringList& options = {"-layout"})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), options + QStringList{"-enc", "UTF-8", pdf, "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString squeezed(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

ReportRenderer::Result renderToPdf(const ReportGrid& grid, const QString& path)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    return ReportRenderer(grid).render(pdf);
}


// Words with their boxes in points, from pdftotext's bounding-box output.
QMultiHash<QString, QRectF> wordBoxes(const QString& pdf, QSizeF* pageSize)
{
    const QString html = pdfToText(pdf, {"-bbox"});
    const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\""));
    const auto pm = page.match(html);
    if (pm.hasMatch())
        *pageSize = QSizeF(pm.captured(1).toDouble(), pm.captured(2).toDouble());
    QMultiHash<QString, QRectF> words;
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.insert(m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
    }
    return words;
}

constexpr double kPointsPerMm = 72.0 / 25.4;

} // namespace

class TestReportRender : public QObject {
    Q_OBJECT

private slots:
    void sampleReportOnOnePage();
    void tableFillsPageWidthInsideMargins();
    void longListBreaksIntoPages();
    void emptyListStillPrints();
    void printerThatCannotStart();
    void previewOpensOverTheReport();
};

void TestReportRender::sampleReportOnOnePage()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    ReportGrid grid;
    BuildProductReport(f.list, grid);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    QCOMPARE(renderToPdf(grid, pdf), ReportRenderer::Result::Printed);

    const QString text = pdfToText(pdf);
    QVERIFY(!text.isEmpty());
    QCOMPARE(text.count(u'\f'), 1); // one page
    const QString flat = squeezed(text);
    QVERIFY(flat.contains(QStringLiteral(u"商品资料详细报表")));
    QVERIFY(flat.contains(QStringLiteral(u"名称货号单价单位库存备注")));
    for (int r = 0; r < f.list.rowCount(); ++r) {
        QString row;
        for (int c = 0; c < f.list.columnCount(); ++c)
            row += toQString(f.list.cellText(r, c));
        QVERIFY2(flat.contains(squeezed(row)), qPrintable(row));
    }
    QVERIFY(flat.contains(QStringLiteral(u"报表商品共计：4种，总计：699件")));
}

// Margins of 4 mm left and right, the table scaled over the rest; title band from 2 to 10 mm,
// the table from 16 mm down.
void TestReportRender::tableFillsPageWidthInsideMargins()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    ReportGrid grid;
    BuildProductReport(f.list, grid);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    QCOMPARE(renderToPdf(grid, pdf), ReportRenderer::Result::Printed);

    QSizeF page;
    const auto words = wordBoxes(pdf, &page);
    QVERIFY(page.width() > 500);
    const double left = 4 * kPointsPerMm;
    const double columnWidth = (page.width() - 2 * left) / 6;

    const QRectF title = words.value(QStringLiteral(u"商品资料详细报表"));
    QVERIFY(!title.isNull());
    QVERIFY(qAbs(title.center().x() - page.width() / 2) < 3);
    QVERIFY(qAbs(title.center().y() - 6 * kPointsPerMm) < 4);

    const QRectF first = words.value(QStringLiteral(u"名称"));
    const QRectF last = words.value(QStringLiteral(u"备注"));
    QVERIFY(!first.isNull() && !last.isNull());
    QVERIFY2(qAbs(first.center().x() - (left + columnWidth / 2)) < 3, qPrintable(QString::number(first.center().x())));
    QVERIFY2(qAbs(last.center().x() - (left + 5.5 * columnWidth)) < 3, qPrintable(QString::number(last.center().x())));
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
    BuildProductReport(f.list, grid);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("long.pdf");
    QCOMPARE(renderToPdf(grid, pdf), ReportRenderer::Result::Printed);

    QStringList pages = pdfToText(pdf).split(u'\f');
    pages.removeLast(); // after the last form feed
    QVERIFY(pages.size() >= 3);
    for (const QString& page : pages) {
        QVERIFY(squeezed(page).contains(QStringLiteral(u"商品资料详细报表")));
        QVERIFY(squeezed(page).contains(QStringLiteral(u"名称货号单价单位库存备注")));
    }
    const QString all = pages.join(QString());
    for (int r = 1; r <= 200; ++r)
        QCOMPARE(all.count(QStringLiteral(u"货品") + QString::asprintf("%03d", r)), 1);
    for (int i = 0; i + 1 < pages.size(); ++i)
        QVERIFY(!squeezed(pages[i]).contains(QStringLiteral(u"报表商品共计")));
    QVERIFY(squeezed(pages.last()).contains(QStringLiteral(u"报表商品共计：200种，总计：200件")));
}

void TestReportRender::emptyListStillPrints()
{
    ListFixture f;
    f.setRows({});
    ReportGrid grid;
    BuildProductReport(f.list, grid);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("empty.pdf");
    QCOMPARE(renderToPdf(grid, pdf), ReportRenderer::Result::Printed);
    const QString flat = squeezed(pdfToText(pdf));
    QVERIFY(flat.contains(QStringLiteral(u"商品资料详细报表名称货号单价单位库存备注报表商品共计：0种，总计：0件")));
}

void TestReportRender::printerThatCannotStart()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    FakeDialogs dialogs;
    ProductReportPreview report(f.list, dialogs, nullptr);
    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("missing/report.pdf"));

    report.paint(printer);
    QCOMPARE(dialogs.boxes.size(), size_t(1));
    QCOMPARE(dialogs.boxes[0].text, gbk("打印机初始化出错,请检查打印设置!"));
    QCOMPARE(dialogs.boxes[0].title, gbk("错误"));
    QCOMPARE(dialogs.boxes[0].icon, MessageIcon::Error);

    printer.setOutputFileName(dir.filePath("report.pdf"));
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
    ProductReportPreview report(f.list, dialogs, &owner);

    QString title;
    bool modal = false;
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
    QCOMPARE(report.grid().cellText(5, 0), gbk("报表商品共计：  4  种 ，总计：  699  件"));
    QVERIFY(dialogs.boxes.empty());
}

QTEST_MAIN(TestReportRender)
#include "tst_reportrender.moc"
