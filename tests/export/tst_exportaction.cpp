// StartExportButton end to end with a scripted dialog and a real workbook on disk: the texts the
// list shows arrive unchanged, also when they run over into further sheets, and every way a run
// can end shows its own message.
#include "ExportAction.h"
#include "ExportFixture.h"
#include "ExportListToWorkbook.h"
#include "FakeDialogs.h"
#include "SmallTmpfs.h"
#include "WholeFileFaults.h"
#include "XlsReadBack.h"

#include <QDir>
#include <QTest>

#include <numeric>

using Rows = std::vector<std::vector<std::string>>;
// Lets QTest data columns and QFETCH carry whole row tables; the next line does the same for the
// file call a fault is put into.
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(FileCall)

namespace {

// Keeps every position the export reports, in order; maximum starts at -1 so a test can tell that
// a run ended before it ever set the range, as noPathChosen checks.
struct RecordedProgress : ExportProgress {
    int maximum = -1;
    std::vector<int> positions;
    void setMaximum(int m) override { maximum = m; }
    void setPosition(int p) override { positions.push_back(p); }
};

// Builds the table a correct workbook must hold: the column titles as row 0, then each row's cell
// texts, all through toQString. The shape matches what WorkbookReadBack::cells returns, so a
// single QCOMPARE checks a whole sheet.
QList<QStringList> shown(const ProductListAccess& list)
{
    QList<QStringList> rows;
    QStringList titles;
    for (int c = 0; c < list.columnCount(); ++c)
        titles << toQString(list.columnTitle(c));
    rows << titles;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < list.columnCount(); ++c)
            texts << toQString(list.cellText(r, c));
        rows << texts;
    }
    return rows;
}

// Returns an empty array when the file cannot be opened, so reading a path that never existed
// gives the same result before and after a failed run.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing QVERIFY or QCOMPARE here records the failure and returns from this helper only; the
// calling test goes on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Lists hidden and system entries as well, so any file a run leaves next to the target, hidden or
// not, makes the listing differ from one taken before the run.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// One press of StartExportButton with `path` chosen; the text of the one box it shows.
std::string exportTo(const ProductListAccess& list, const QString& path)
{
    FakeDialogs dialogs;
    dialogs.saveAnswers.push_back(path.toStdString());
    RecordedProgress progress;
    ExportAction action(list, dialogs, progress);
    action.startExport();
    // Anything but exactly one box with the wait cursor back at depth 0 yields a text no message
    // equals, so a caller's single compare also catches extra boxes and an unbalanced wait cursor.
    return dialogs.boxes.size() == 1 && dialogs.waitCursorDepth == 0 ? dialogs.boxes[0].text : "(not one box)";
}

} // namespace

class TestExportAction : public QObject {
    Q_OBJECT

private slots:
    void emptyListAsksNothing();
    void noPathChosen_data();
    void noPathChosen();
    void exportsShownTexts_data();
    void exportsShownTexts();
    void longListContinuesOnASecondSheet();
    void failedRunKeepsTarget_data();
    void failedRunKeepsTarget();
    void failedFileCallKeepsTarget_data();
    void failedFileCallKeepsTarget();
    void exportThroughALinkReplacesItsFile();
    void fullDiskKeepsTarget_data();
    void fullDiskKeepsTarget();
};

void TestExportAction::emptyListAsksNothing()
{
    ListFixture f;
    f.setRows({});
    FakeDialogs dialogs;
    RecordedProgress progress;
    ExportAction action(f.list(), dialogs, progress);

    // With no rows the run ends before the save dialog: no save request, one information box, and
    // the window stays open.
    QCOMPARE(action.startExport(), ExportAction::Outcome::StayOpen);
    QVERIFY(dialogs.saveRequests.empty());
    QCOMPARE(dialogs.boxes.size(), size_t(1));
    QCOMPARE(dialogs.boxes[0].text, gbk("商品列表无商品！"));
    QCOMPARE(dialogs.boxes[0].title, gbk("提示："));
    QCOMPARE(dialogs.boxes[0].icon, MessageIcon::Information);
    QCOMPARE(dialogs.waitCursorDepth, 0);
}

void TestExportAction::noPathChosen_data()
{
    QTest::addColumn<QByteArray>("answer"); // what the dialog hands back, a UTF-8 path
    // The initial name handed back unchanged is treated the same as an empty answer: both must end
    // as a cancelled export that writes nothing.
    QTest::newRow("cancelled: the initial name comes back") << QByteArray("Orvanto商品报表.xls");
    QTest::newRow("empty name") << QByteArray();
}

void TestExportAction::noPathChosen()
{
    QFETCH(QByteArray, answer);
    ListFixture f;
    QVERIFY(f.loadSeed());
    FakeDialogs dialogs;
    dialogs.saveAnswers.push_back(answer.toStdString());
    RecordedProgress progress;
    ExportAction action(f.list(), dialogs, progress);
    // Taken before the run so the test can show that no file appeared in the working directory,
    // where a bare relative name like the initial one would resolve.
    const QStringList before = QDir::current().entryList(QDir::Files);

    QCOMPARE(action.startExport(), ExportAction::Outcome::StayOpen);
    QCOMPARE(dialogs.saveRequests.size(), size_t(1));
    QCOMPARE(dialogs.saveRequests[0].initialName, std::string("Orvanto商品报表.xls"));
    QCOMPARE(dialogs.saveRequests[0].filterText, gbk("EXCEL表格文件（*.xls）"));
    QCOMPARE(dialogs.saveRequests[0].defaultExtension, std::string("xls"));
    QCOMPARE(dialogs.boxes.size(), size_t(1));
    QCOMPARE(dialogs.boxes[0].text, gbk("您未选择导出表格的保存路径，已经取消导出！"));
    QCOMPARE(dialogs.boxes[0].title, gbk("提示："));
    QCOMPARE(dialogs.boxes[0].icon, MessageIcon::Information);
    // Still -1: the progress range was never set, so no writing began.
    QCOMPARE(progress.maximum, -1);
    QCOMPARE(QDir::current().entryList(QDir::Files), before);

    // The window stayed open: a second press asks again.
    dialogs.saveAnswers.push_back(answer.toStdString());
    QCOMPARE(action.startExport(), ExportAction::Outcome::StayOpen);
    QCOMPARE(dialogs.saveRequests.size(), size_t(2));
}

void TestExportAction::exportsShownTexts_data()
{
    QTest::addColumn<bool>("seed");
    QTest::addColumn<Rows>("rows");         // used when not the seed
    QTest::addColumn<QByteArray>("searchKey"); // GBK; rows that do not match are not shown
    QTest::addColumn<bool>("earlierFile");
    QTest::addColumn<int>("lowStockOnly"); // the seed shown with only stock at or under this; -1: off

    QTest::newRow("the four sample products") << true << Rows{} << QByteArray() << false << -1;
    QTest::newRow("a search result: only the rows shown")
        << true << Rows{} << QByteArray("K003") << false << -1;
    QTest::newRow("only low stock: a reorder list of the rows shown")
        << true << Rows{} << QByteArray() << false << 199;
    QTest::newRow("apostrophes, quotes and empty texts")
        << false
        << Rows{{"Tom's", "K'01", gbk("1.5 元"), "", "0", "it''s"},
                {"", "", "", "", "", ""},
                {"'", "\"", gbk("0 元"), gbk("件"), "-7", gbk("备注 ")}}
        << QByteArray() << false << -1;
    QTest::newRow("an earlier workbook at the path is replaced unasked")
        << true << Rows{} << QByteArray() << true << -1;
}

void TestExportAction::exportsShownTexts()
{
    QFETCH(bool, seed);
    QFETCH(Rows, rows);
    QFETCH(QByteArray, searchKey);
    QFETCH(bool, earlierFile);
    QFETCH(int, lowStockOnly);

    ListFixture f;
    if (seed)
        QVERIFY(f.loadSeed());
    else
        f.setRows(rows);
    // f.seed is dereferenced here, so a data row with lowStockOnly at 0 or above must also set
    // seed; with the level at 199 only the two rows at or under it stay shown.
    if (lowStockOnly >= 0) {
        f.seed->list.setLowStockLevel(lowStockOnly);
        f.seed->list.setLowStockOnly(true);
        QCOMPARE(f.list().rowCount(), 2); // K001 with 100, K003 with 199
        QCOMPARE(f.list().cellText(1, 1), std::string("K003"));
    }
    if (!searchKey.isEmpty()) {
        f.keepRowsMatching(searchKey.toStdString());
        // Fewer than the four sample rows proves the search really hid rows before the export
        // reads the list.
        QVERIFY(f.list().rowCount() < 4);
    }
    QVERIFY(f.list().rowCount() > 0);
    // Taken before the export and compared again at the end, once against the workbook and once
    // against the list itself.
    const QList<QStringList> expected = shown(f.list());

    QTemporaryDir out;
    // A name with a space and non-ASCII characters, handed to the fake dialog as UTF-8 bytes.
    const QString path = out.filePath(QStringLiteral(u"商品 报表.xls"));
    // A plain text file at the path: the run must replace it without asking, which the single box
    // and the single file left in the directory confirm.
    if (earlierFile)
        writeAll(path, "not a workbook");
    FakeDialogs dialogs;
    dialogs.saveAnswers.push_back(path.toStdString());
    RecordedProgress progress;
    ExportAction action(f.list(), dialogs, progress);

    QCOMPARE(action.startExport(), ExportAction::Outcome::Close);
    QCOMPARE(dialogs.boxes.size(), size_t(1));
    QCOMPARE(dialogs.boxes[0].text, gbk("恭喜导出EXCEL报表文件成功！"));
    QCOMPARE(dialogs.boxes[0].title, gbk("提示："));
    QCOMPARE(dialogs.boxes[0].icon, MessageIcon::Information);
    QCOMPARE(dialogs.waitCursorDepth, 0);
    // One position per shown row, ending at the row count, with the range set to the same count.
    QCOMPARE(progress.maximum, f.list().rowCount());
    QCOMPARE(progress.positions.size(), size_t(f.list().rowCount()));
    QCOMPARE(progress.positions.back(), f.list().rowCount());

    const WorkbookReadBack book = readWorkbook(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets().size(), 1);
    QCOMPARE(book.sheetName(0), QStringLiteral(u"Orvanto软件"));
    QCOMPARE(book.cells(), expected);
    // Only text cells are present, so stock texts such as 100 or -7 reach the sheet as text, not
    // as numbers.
    QCOMPARE(book.cellTypes(), QList<int>{1});
    QCOMPARE(shown(f.list()), expected); // the list itself is left as it was
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 1);
}

void TestExportAction::longListContinuesOnASecondSheet()
{
    // More rows than one sheet holds: each sheet repeats the title row, so the first holds the
    // title plus 65535 rows (65536 in all) and the second the title plus 100000 - 65535 = 34465
    // rows.
    const int rowCount = 100000;
    Rows rows;
    rows.reserve(rowCount);
    // Row r: name and item number K(3r), price r % 1000, a unit alternating with parity, stock r %
    // 250 - 9, and a note on every fifth row. For example, r = 65534 gives K196602, 534, stock 34
    // - 9 = 25 and no note.
    for (int r = 0; r < rowCount; ++r)
        rows.push_back({gbk("商品") + std::to_string(r), "K" + std::to_string(r * 3),
                        std::to_string(r % 1000) + gbk(" 元"), r % 2 ? gbk("个") : gbk("件"),
                        std::to_string(r % 250 - 9), r % 5 ? std::string() : "note " + std::to_string(r)});
    ListFixture f;
    f.setRows(rows);
    const QList<QStringList> expected = shown(f.list());

    QTemporaryDir out;
    const QString path = out.filePath("long.xls");
    FakeDialogs dialogs;
    dialogs.saveAnswers.push_back(path.toStdString());
    RecordedProgress progress;
    ExportAction action(f.list(), dialogs, progress);

    QCOMPARE(action.startExport(), ExportAction::Outcome::Close);
    QCOMPARE(dialogs.boxes.size(), size_t(1));
    QCOMPARE(dialogs.boxes[0].text, gbk("恭喜导出EXCEL报表文件成功！"));
    QCOMPARE(dialogs.waitCursorDepth, 0);
    QCOMPARE(progress.maximum, rowCount);
    // Exactly 1..100000 in order: the progress keeps counting across the sheet break instead of
    // starting again.
    std::vector<int> everyRow(rowCount);
    std::iota(everyRow.begin(), everyRow.end(), 1);
    QVERIFY(progress.positions == everyRow);

    const WorkbookReadBack book = readWorkbook(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets().size(), 2);
    QCOMPARE(book.sheetName(0), QStringLiteral(u"Orvanto软件"));
    QCOMPARE(book.sheetName(1), QStringLiteral(u"Orvanto软件 (2)"));
    const QList<QStringList> first = book.cells(0);
    const QList<QStringList> second = book.cells(1);
    QCOMPARE(first.size(), 65536);
    QCOMPARE(second.size(), rowCount - 65535 + 1);
    QCOMPARE(first.first(), expected.first());
    QCOMPARE(second.first(), expected.first());
    // Written as literal Unicode texts instead of through shown(), so these four rows do not rest
    // on the same conversion as the expected table.
    QCOMPARE(first.at(1), (QStringList{"商品0", "K0", "0 元", "件", "-9", "note 0"}));
    QCOMPARE(first.last(), (QStringList{"商品65534", "K196602", "534 元", "件", "25", ""}));
    QCOMPARE(second.at(1), (QStringList{"商品65535", "K196605", "535 元", "个", "26", "note 65535"}));
    QCOMPARE(second.last(), (QStringList{"商品99999", "K299997", "999 元", "个", "240", ""}));
    // The data rows of both sheets, joined, equal the list's rows in order: none lost or repeated
    // at the break.
    QCOMPARE(first.mid(1) + second.mid(1), expected.mid(1));
}

void TestExportAction::failedRunKeepsTarget_data()
{
    QTest::addColumn<QString>("target");       // relative to a fresh directory
    QTest::addColumn<bool>("directoryAtTarget");
    QTest::addColumn<bool>("earlierFile");
    QTest::addColumn<int>("nameLength");       // more than a cell holds makes the run fail

    QTest::newRow("folder does not exist") << "gone/out.xls" << false << false << 1;
    QTest::newRow("a folder at the chosen path") << "out.xls" << true << false << 1;
    // 32768 is one character over the 32767 an xls cell can hold.
    QTest::newRow("a text longer than a cell holds, earlier file kept") << "out.xls" << false << true << 32768;
}

void TestExportAction::failedRunKeepsTarget()
{
    QFETCH(QString, target);
    QFETCH(bool, directoryAtTarget);
    QFETCH(bool, earlierFile);
    QFETCH(int, nameLength);

    ListFixture f;
    Rows rows(4, {"a", "b", "c", "d", "1", ""});
    // Only the last row's name is varied; with a length of 1 all four rows are ordinary and the
    // failure comes from the path alone.
    rows.back().front() = std::string(nameLength, 'a');
    f.setRows(rows);
    QTemporaryDir out;
    const QString path = out.filePath(target);
    const QByteArray earlier("an earlier workbook");
    if (directoryAtTarget)
        QVERIFY(QDir(out.path()).mkdir(target));
    if (earlierFile)
        writeAll(path, earlier);
    // All entries, directories included, so the listing also catches a folder at the target or a
    // partial file left behind.
    const QStringList before = QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    FakeDialogs dialogs;
    dialogs.saveAnswers.push_back(path.toStdString());
    RecordedProgress progress;
    ExportAction action(f.list(), dialogs, progress);

    // A failed run still closes the window; only the box text tells it apart from a success.
    QCOMPARE(action.startExport(), ExportAction::Outcome::Close);
    QCOMPARE(dialogs.boxes.size(), size_t(1));
    QCOMPARE(dialogs.boxes[0].text, gbk("对不起导出EXCEL报表文件失败！"));
    QCOMPARE(dialogs.boxes[0].title, gbk("提示："));
    QCOMPARE(dialogs.boxes[0].icon, MessageIcon::Information);
    QCOMPARE(dialogs.waitCursorDepth, 0);
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    if (earlierFile)
        QCOMPARE(readAll(path), earlier);
    if (directoryAtTarget)
        QVERIFY(QFileInfo(path).isDir());
}

void TestExportAction::failedFileCallKeepsTarget_data()
{
    QTest::addColumn<FileCall>("call");
    QTest::addColumn<int>("err");
    QTest::addColumn<int>("rows");      // a small workbook fits in one write, a large one needs several
    QTest::addColumn<bool>("earlierFile");

    // Four calls, two errors and an earlier file or none give 16 small cases, each putting the
    // error into the named call.
    const struct { const char* name; FileCall call; } calls[] = {
        {"write", FileCall::Write}, {"fsync", FileCall::Fsync}, {"close", FileCall::Close}, {"rename", FileCall::Rename}};
    for (const auto& c : calls)
        for (int err : {ENOSPC, EIO})
            for (bool earlier : {true, false})
                QTest::addRow("%s: %s, %s", c.name, err == ENOSPC ? "disk full" : "I/O error",
                              earlier ? "earlier workbook kept" : "no file left")
                    << c.call << err << 4 << earlier;
    QTest::newRow("write of a large workbook: disk full") << FileCall::Write << ENOSPC << 3000 << true;
    // kHalfWrite is passed where an errno goes; for it the run must succeed, so a write that takes
    // only part of the buffer has to be continued rather than reported as a failure.
    QTest::newRow("write takes half: the rest follows") << FileCall::Write << kHalfWrite << 3000 << true;
}

void TestExportAction::failedFileCallKeepsTarget()
{
    QFETCH(FileCall, call);
    QFETCH(int, err);
    QFETCH(int, rows);
    QFETCH(bool, earlierFile);

    ListFixture f;
    f.setRows(Rows(rows, {gbk("商品"), "K001", gbk("25 元"), gbk("个"), "100", ""}));
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral(u"商品报表.xls"));
    const QByteArray earlier("an earlier workbook");
    if (earlierFile)
        writeAll(path, earlier);
    const QStringList before = entries(out.path());

    WholeFileFaults faults({{call, err}});
    const std::string told = exportTo(f.list(), path);
    // The fault must have been hit, so a passing case cannot come from the export never making
    // that call.
    QVERIFY(faults.fired());
    if (err == kHalfWrite) {
        QCOMPARE(told, gbk("恭喜导出EXCEL报表文件成功！"));
        const WorkbookReadBack book = readWorkbook(path);
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        // The title row plus every data row: the bytes after the short write arrived too.
        QCOMPARE(book.cells().size(), rows + 1);
        return;
    }
    QCOMPARE(told, gbk("对不起导出EXCEL报表文件失败！"));
    QCOMPARE(entries(out.path()), before); // no temporary file either
    if (earlierFile)
        QCOMPARE(readAll(path), earlier);
}

void TestExportAction::exportThroughALinkReplacesItsFile()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    QTemporaryDir out;
    const QString file = out.filePath("reports/latest.xls");
    const QString link = out.filePath(QStringLiteral(u"商品报表.xls"));
    QVERIFY(QDir(out.path()).mkdir("reports"));
    writeAll(file, "an earlier workbook");
    QVERIFY(QFile::link(file, link));

    // The export goes through the link: the link must still point at the same file, that file must
    // hold the new workbook, and nothing else may appear beside it in reports.
    QCOMPARE(exportTo(f.list(), link), gbk("恭喜导出EXCEL报表文件成功！"));
    QCOMPARE(QFileInfo(link).symLinkTarget(), file);
    const WorkbookReadBack book = readWorkbook(file);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.cells(), shown(f.list()));
    QCOMPARE(entries(out.filePath("reports")), QStringList{"latest.xls"});
}

void TestExportAction::fullDiskKeepsTarget_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("small workbook over an earlier one") << 4 << true;
    QTest::newRow("small workbook, new name") << 4 << false;
    QTest::newRow("large workbook over an earlier one") << 3000 << true;
}

// A real file system with no byte free: the export refuses, the earlier workbook stays as it was.
void TestExportAction::fullDiskKeepsTarget()
{
    QFETCH(int, rows);
    QFETCH(bool, earlierFile);
    SmallTmpfs disk;
    if (!disk.valid())
        QSKIP("cannot mount a tmpfs here");

    ListFixture f;
    f.setRows(Rows(rows, {gbk("商品"), "K001", gbk("25 元"), gbk("个"), "100", ""}));
    const QString path = QDir(disk.path()).filePath(QStringLiteral(u"商品报表.xls"));
    // With an earlier file, a first export onto the empty disk writes it; without one, readAll
    // below yields an empty array for the missing path.
    if (earlierFile)
        QCOMPARE(exportTo(f.list(), path), gbk("恭喜导出EXCEL报表文件成功！"));
    const QByteArray earlier = readAll(path);
    QVERIFY(disk.fill());
    const QStringList before = entries(disk.path());

    // Changes a name so the workbook written after the space is freed differs from the earlier
    // one, which the last check relies on.
    f.rows.rows[0].texts[0] = gbk("改过的商品");
    QCOMPARE(exportTo(f.list(), path), gbk("对不起导出EXCEL报表文件失败！"));
    QCOMPARE(entries(disk.path()), before);
    // With no earlier file, none may be created either.
    QCOMPARE(QFile::exists(path), earlierFile);
    QCOMPARE(readAll(path), earlier);

    // With the space back, the same export succeeds and the new name reaches the first data cell.
    disk.release();
    QCOMPARE(exportTo(f.list(), path), gbk("恭喜导出EXCEL报表文件成功！"));
    const WorkbookReadBack book = readWorkbook(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.cells().at(1).at(0), QStringLiteral(u"改过的商品"));
}

QTEST_GUILESS_MAIN(TestExportAction)
#include "tst_exportaction.moc"
