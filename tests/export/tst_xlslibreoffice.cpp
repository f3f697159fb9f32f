// A second, unrelated reader where one is installed: LibreOffice opens our workbook and saves it
// as its own Excel 97 file, which xlrd then reads. Skipped on machines without LibreOffice.
#include "XlsReadBack.h"
#include "XlsWorkbook.h"

#include "Gbk.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestXlsLibreOffice : public QObject {
    Q_OBJECT

private slots:
    void libreOfficeReadsTheWorkbook();
};

void TestXlsLibreOffice::libreOfficeReadsTheWorkbook()
{
    // findExecutable searches PATH; without soffice the test is skipped instead of failed, so
    // machines lacking LibreOffice still pass.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed");

    // The writer receives the GBK bytes made by gbk(), while the checks below compare the
    // read-back against plain Unicode literals, so each text must survive GBK in and a second
    // program's own save.
    TextTable table{{gbk("名称"), gbk("货号"), gbk("单价"), gbk("单位"), gbk("库存"), gbk("备注")}, {}};
    table.rows.push_back({gbk("测试商品"), "K001", gbk("25 元"), gbk("个"), "100", gbk("T恤")});
    table.rows.push_back({"Tom's", "", gbk("0 元"), "", "-1", ""});
    // With 3000 extra rows, each holding two new texts, the string table outgrows one record even
    // after LibreOffice rewrites it.
    for (int r = 0; r < 3000; ++r) // enough distinct texts to need CONTINUE records
        table.rows.push_back({gbk("商品") + std::to_string(r), "K" + std::to_string(r), "", "", std::to_string(r), ""});

    QTemporaryDir dir;
    const QString ours = dir.filePath("ours.xls");
    QVERIFY(WriteXlsWorkbook(ours.toStdString(), table, gbk("Orvanto软件")));
    QVERIFY(QDir(dir.path()).mkdir("lo"));

    QProcess office;
    // The user profile is a file URL inside the temporary directory, so LibreOffice starts from a
    // fresh profile that disappears with dir. The output goes to the "lo" subdirectory so that it
    // can keep the name ours.xls without overwriting the input.
    office.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                           "--headless", "--convert-to", "xls:MS Excel 97", "--outdir", dir.filePath("lo"), ours});
    // Start-up and conversion get three minutes; a timeout fails the test.
    QVERIFY(office.waitForFinished(180000));
    const QString theirs = dir.filePath("lo/ours.xls");
    // When no converted file appears, LibreOffice's standard error becomes the failure message.
    QVERIFY2(QFileInfo::exists(theirs), office.readAllStandardError().constData());

    const WorkbookReadBack book = readWorkbook(theirs);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets().size(), 1);
    QCOMPARE(book.sheetName(0), QStringLiteral(u"Orvanto软件"));
    const QList<QStringList> cells = book.cells();
    // One title row plus every list row: 2 + 3000 list rows here give 3003.
    QCOMPARE(cells.size(), int(table.rows.size()) + 1);
    QCOMPARE(cells[0], (QStringList{"名称", "货号", "单价", "单位", "库存", "备注"}));
    QCOMPARE(cells[1], (QStringList{"测试商品", "K001", "25 元", "个", "100", "T恤"}));
    QCOMPARE(cells[2], (QStringList{"Tom's", "", "0 元", "", "-1", ""}));
    // The last row comes from the final pass of the loop, r = 2999.
    QCOMPARE(cells.last(), (QStringList{"商品2999", "K2999", "", "", "2999", ""}));
}

QTEST_GUILESS_MAIN(TestXlsLibreOffice)
#include "tst_xlslibreoffice.moc"
