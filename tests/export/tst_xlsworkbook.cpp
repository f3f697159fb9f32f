// The workbook writer judged by an independent reader: every text must come back unchanged,
// also when the shared-string table runs over into CONTINUE records or the rows run over into
// further sheets, and a refused or failed write must leave the target path as it was.
#include "XlsReadBack.h"
#include "XlsWorkbook.h"

#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>

// Registering TextTable and QList<int> as metatypes lets them serve as QTest data columns.
Q_DECLARE_METATYPE(TextTable)
Q_DECLARE_METATYPE(QList<int>)

namespace {

// The writer gets the sheet name as GBK bytes; the read-back checks compare it with the Unicode
// literal.
const std::string kSheet = gbk("Orvanto软件");

std::vector<std::string> productTitles()
{
    return {gbk("名称"), gbk("货号"), gbk("单价"), gbk("单位"), gbk("库存"), gbk("备注")};
}

// Builds what the reader must return for a one-sheet workbook: the titles first, then each row in
// order, every text decoded by toQString, in the same shape as book.cells().
QList<QStringList> expectedCells(const TextTable& table)
{
    QList<QStringList> rows;
    QStringList titles;
    for (const auto& t : table.titles)
        titles << toQString(t);
    rows << titles;
    for (const auto& row : table.rows) {
        QStringList texts;
        for (const auto& t : row)
            texts << toQString(t);
        rows << texts;
    }
    return rows;
}

// Distinct texts, narrow and wide, some empty, so that every cell's place can be checked.
std::string cellText(int row, int column)
{
    // column % 6 picks the pattern, so columns past the sixth repeat the first six. For row 10:
    // column 1 gives "K10", column 2 gives "10" with the currency suffix (10 % 997), column 4
    // gives "3" (10 % 500 - 7), and column 5 is empty because 10 % 3 is 1. Row 0 gives "-7" in
    // column 4, so negative numbers occur too.
    switch (column % 6) {
    case 0: return gbk("商品") + std::to_string(row);
    case 1: return "K" + std::to_string(row);
    case 2: return std::to_string(row % 997) + gbk(" 元");
    case 3: return gbk("个");
    case 4: return std::to_string(row % 500 - 7);
    // Empty unless the row is a multiple of 3, so about two thirds of these cells are empty texts.
    default: return row % 3 ? std::string() : gbk("备注") + std::to_string(row);
    }
}

// Every row gets its texts from cellText, so a cell that landed in the wrong row or column would
// compare unequal.
TextTable numberedTable(int rows, int columns)
{
    TextTable table{productTitles(), {}};
    // Starts from the six product titles, then cuts them to the column count or pads them with
    // "t": two columns keep the first two titles, and one column keeps only the first.
    table.titles.resize(columns, "t");
    table.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> texts;
        for (int c = 0; c < columns; ++c)
            texts.push_back(cellText(r, c));
        table.rows.push_back(std::move(texts));
    }
    return table;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened yields an empty array, which compares unequal to any earlier
    // content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestXlsWorkbook : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void rowsWrittenCountsEveryRow();
    void rowsContinueOnFurtherSheets_data();
    void rowsContinueOnFurtherSheets();
    void refusedTables_data();
    void refusedTables();
    void failedWriteKeepsTarget_data();
    void failedWriteKeepsTarget();
    void replacesExistingFile();
};

void TestXlsWorkbook::roundTrip_data()
{
    QTest::addColumn<TextTable>("table");
    // True where the string table is big enough that the reader must see CONTINUE records and
    // strings split across a record boundary.
    QTest::addColumn<bool>("stringsStraddleRecords");

    TextTable products{productTitles(),
                       {{gbk("测试商品"), "K001", gbk("25 元"), gbk("个"), "100", gbk("T恤")},
                        {"Tom's \"best\" shirt", "K'2", gbk("9.5 元"), "", "-3", ""},
                        {"''", "", "", "", "", gbk("café  ")}}};
    QTest::newRow("product rows, apostrophes, empty texts") << products << false;

    QTest::newRow("titles only") << TextTable{productTitles(), {}} << false;

    TextTable manyNarrow{productTitles(), {}};
    // 12000 rows of six distinct texts give 72000 strings, far more than one record holds.
    for (int r = 0; r < 12000; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < 6; ++c)
            row.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
        manyNarrow.rows.push_back(row);
    }
    QTest::newRow("12000 rows of distinct texts") << manyNarrow << true;

    TextTable manyWide{productTitles(), {}};
    for (int r = 0; r < 3000; ++r)
        manyWide.rows.push_back({gbk("商品") + std::to_string(r), gbk("货号") + std::to_string(r * 7),
                                 std::to_string(r) + gbk(" 元"), gbk("个"), std::to_string(-r), gbk("备注")});
    QTest::newRow("3000 rows of Chinese texts") << manyWide << true;

    std::string longWide;
    for (int i = 0; i < 6000; ++i)
        longWide += gbk("长");
    // 20000 narrow characters and 6000 wide ones each exceed the 8224-byte record bound checked in
    // roundTrip, so each such text has to continue across records.
    TextTable longTexts{{"a", "b"}, {{std::string(20000, 'x'), longWide}, {longWide + "!", "y"}}};
    QTest::newRow("texts longer than a record") << longTexts << true;

    TextTable repeated{productTitles(), {}};
    for (int r = 0; r < 5000; ++r)
        repeated.rows.push_back({gbk("同名"), "K001", gbk("25 元"), gbk("个"), "100", ""});
    // The texts repeat, so the table of distinct strings stays small and no split is required.
    // Even so, sstTotal has to equal the number of text cells, repeats included.
    QTest::newRow("one row repeated 5000 times") << repeated << false;
}

void TestXlsWorkbook::roundTrip()
{
    QFETCH(TextTable, table);
    QFETCH(bool, stringsStraddleRecords);

    QTemporaryDir dir;
    // A non-ASCII file name, handed to the writer as the UTF-8 bytes from toStdString.
    const QString path = dir.filePath(QStringLiteral("报表.xls"));
    QVERIFY(WriteXlsWorkbook(path.toStdString(), table, kSheet));

    const WorkbookReadBack book = readWorkbook(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.number("biff"), 80);
    QCOMPARE(book.number("codepage"), 1200);
    QCOMPARE(book.sheets().size(), 1);
    QCOMPARE(book.sheetName(0), QStringLiteral(u"Orvanto软件"));
    QCOMPARE(book.cells(), expectedCells(table));
    // Every cell has one and the same type, so texts such as "100" and "-3" are stored like any
    // other text.
    QCOMPARE(book.cellTypes(), QList<int>{1});
    // No record may exceed 8224 bytes; a large string table has to be carried on in CONTINUE
    // records instead of growing one record.
    QVERIFY(book.number("maxRecord") <= 8224);
    QCOMPARE(book.number("sstTotal"), book.number("textCells"));
    // The only sheet must be both the selected and the shown one.
    QVERIFY(book.flag(0, "selected") && book.flag(0, "shown"));
    if (stringsStraddleRecords) {
        QVERIFY(book.number("sstContinues") > 0);
        QVERIFY(book.number("splitStrings") > 0);
    }
    // Only the workbook remains in the directory; no temporary or partial file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral(u"报表.xls")});
}

void TestXlsWorkbook::rowsWrittenCountsEveryRow()
{
    TextTable table{{"a"}, {{"1"}, {"2"}, {"3"}, {"4"}}};
    std::vector<int> seen;
    // The callback receives the number of list rows done so far, once per row and without the
    // title row, so four rows report 1 through 4.
    QVERIFY(BuildWorkbookStream(table, kSheet, [&](int done) { seen.push_back(done); }));
    QCOMPARE(seen, (std::vector<int>{1, 2, 3, 4}));
}

void TestXlsWorkbook::rowsContinueOnFurtherSheets_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("columnCount");
    QTest::addColumn<QList<int>>("rowsPerSheet"); // list rows, the title row not counted

    // A sheet holds the title row plus 65535 list rows, so this fits exactly.
    QTest::newRow("65535 rows: one sheet") << 65535 << 2 << QList<int>{65535};
    QTest::newRow("65536 rows: the last one on a second sheet") << 65536 << 2 << QList<int>{65535, 1};
    // 100000 = 65535 + 34465: the first sheet is full and the rest goes to a second sheet.
    QTest::newRow("100000 rows of six columns") << 100000 << 6 << QList<int>{65535, 34465};
    QTest::newRow("131070 rows: two full sheets") << 131070 << 1 << QList<int>{65535, 65535};
    // 131071 = 2 × 65535 + 1, so a single row spills onto a third sheet.
    QTest::newRow("131071 rows: a third sheet") << 131071 << 1 << QList<int>{65535, 65535, 1};
}

void TestXlsWorkbook::rowsContinueOnFurtherSheets()
{
    QFETCH(int, rowCount);
    QFETCH(int, columnCount);
    QFETCH(QList<int>, rowsPerSheet);

    const TextTable table = numberedTable(rowCount, columnCount);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.xls");
    std::vector<int> seen;
    QVERIFY(WriteXlsWorkbook(path.toStdString(), table, kSheet, [&](int done) { seen.push_back(done); }));
    // iota fills 1..rowCount, so the progress must be reported exactly once per row, in order, and
    // without a restart at a sheet boundary.
    std::vector<int> everyRow(rowCount);
    std::iota(everyRow.begin(), everyRow.end(), 1);
    QVERIFY(seen == everyRow);

    const WorkbookReadBack book = readWorkbook(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.sheets().size(), rowsPerSheet.size());
    // Every sheet repeats the title row, and empty texts count as text cells too. For 65536 rows
    // of 2 columns on 2 sheets this is (65536 + 2) × 2 = 131076.
    QCOMPARE(book.number("textCells"), (rowCount + int(rowsPerSheet.size())) * columnCount);
    QCOMPARE(book.number("sstTotal"), book.number("textCells"));

    const QList<QStringList> expected = expectedCells(table);
    QList<QStringList> listRows; // every sheet's rows below its titles, sheet after sheet
    for (int s = 0; s < rowsPerSheet.size(); ++s) {
        // Further sheets carry the base name with " (n)" appended, counting from (2).
        const QString name = s == 0 ? QStringLiteral(u"Orvanto软件") : QStringLiteral(u"Orvanto软件 (%1)").arg(s + 1);
        QCOMPARE(book.sheetName(s), name);
        // Only the first sheet may be selected and shown; the later ones must not be.
        QCOMPARE(book.flag(s, "selected"), s == 0);
        QCOMPARE(book.flag(s, "shown"), s == 0);
        QCOMPARE(book.cellTypes(s), QList<int>{1});
        const QList<QStringList> cells = book.cells(s);
        QCOMPARE(cells.size(), rowsPerSheet[s] + 1);
        QCOMPARE(cells.first(), expected.first());
        // Each sheet opens with the list row that follows the previous sheet's last one.
        QCOMPARE(cells.at(1), expected.at(listRows.size() + 1));
        listRows += cells.mid(1);
    }
    QCOMPARE(listRows.size(), rowCount);
    QCOMPARE(listRows.last(), expected.last());
    QCOMPARE(listRows, expected.mid(1));
}

void TestXlsWorkbook::refusedTables_data()
{
    QTest::addColumn<TextTable>("table");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<bool>("accepted");

    const QString sheet = QStringLiteral(u"Orvanto软件");
    // kXlsMaxRows - 1 list rows plus the title row fill exactly one sheet; the push_back below
    // adds the row that forces a second sheet.
    TextTable fullSheet{{"a"}, std::vector<std::vector<std::string>>(kXlsMaxRows - 1, {"x"})};
    QTest::newRow("as many rows as a sheet holds") << fullSheet << sheet << true;
    fullSheet.rows.push_back({"x"});
    QTest::newRow("one row more than a sheet holds: a second sheet") << fullSheet << sheet << true;
    // The second sheet's name gains " (2)", four characters, and names may hold at most 31. So 27
    // + 4 = 31 is accepted, while 28 + 4 = 32 is refused.
    QTest::newRow("27 character name and a second sheet") << fullSheet << QString(27, u'n') << true;
    QTest::newRow("28 character name: no room for \" (2)\"") << fullSheet << QString(28, u'n') << false;
    // Swaps the single row on the second sheet for an over-long text, so the text limit must be
    // enforced on later sheets too.
    fullSheet.rows.back() = {std::string(kXlsMaxTextLength + 1, 'z')};
    QTest::newRow("text too long on the second sheet") << fullSheet << sheet << false;

    // Exactly kXlsMaxColumns titles are accepted; the push_back below adds the one column too
    // many.
    TextTable wide{std::vector<std::string>(kXlsMaxColumns, "t"), {}};
    QTest::newRow("256 columns") << wide << sheet << true;
    wide.titles.push_back("t");
    QTest::newRow("257 columns") << wide << sheet << false;

    QTest::newRow("longest text") << TextTable{{"a"}, {{std::string(kXlsMaxTextLength, 'z')}}} << sheet << true;
    QTest::newRow("text too long") << TextTable{{"a"}, {{std::string(kXlsMaxTextLength + 1, 'z')}}} << sheet << false;

    const TextTable small{{"a"}, {{"b"}}};
    // Thirty-one characters is the longest accepted name; an empty name and names with a slash, a
    // bracket or a leading apostrophe are refused.
    QTest::newRow("31 character name") << small << QString(31, u'n') << true;
    QTest::newRow("32 character name") << small << QString(32, u'n') << false;
    QTest::newRow("empty name") << small << QString() << false;
    QTest::newRow("name with a slash") << small << QStringLiteral("a/b") << false;
    QTest::newRow("name with a bracket") << small << QStringLiteral("a[1]") << false;
    QTest::newRow("name opening with an apostrophe") << small << QStringLiteral("'a") << false;
}

void TestXlsWorkbook::refusedTables()
{
    QFETCH(TextTable, table);
    QFETCH(QString, sheetName);
    QFETCH(bool, accepted);

    // Converts the sheet name to GBK bytes; value() assumes that every name in the data can be
    // converted.
    const std::string name = fromQString(sheetName).value();
    // BuildWorkbookStream decides acceptance in memory, so the verdict can be checked without
    // touching the disk.
    QCOMPARE(BuildWorkbookStream(table, name).has_value(), accepted);
    if (!accepted) {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.xls");
        // A refused table must fail the write and leave the directory empty: no target file and no
        // temporary one.
        QVERIFY(!WriteXlsWorkbook(path.toStdString(), table, name));
        QVERIFY(QDir(dir.path()).isEmpty());
    }
}

void TestXlsWorkbook::failedWriteKeepsTarget_data()
{
    QTest::addColumn<QString>("target");   // relative to a fresh directory
    QTest::addColumn<bool>("targetIsDirectory");
    QTest::addColumn<bool>("tableRefused");

    // Three ways to fail: the parent directory does not exist, a directory occupies the target
    // path, or the table is refused while a file already exists at the target.
    QTest::newRow("missing directory") << "missing/out.xls" << false << false;
    QTest::newRow("directory at the target path") << "out.xls" << true << false;
    QTest::newRow("refused table over an existing file") << "out.xls" << false << true;
}

void TestXlsWorkbook::failedWriteKeepsTarget()
{
    QFETCH(QString, target);
    QFETCH(bool, targetIsDirectory);
    QFETCH(bool, tableRefused);

    QTemporaryDir dir;
    const QString path = dir.filePath(target);
    const QByteArray before("an earlier workbook");
    if (targetIsDirectory) {
        QVERIFY(QDir(dir.path()).mkdir(target));
    } else if (!tableRefused) {
        // nothing at the target; the directory itself is missing
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    // Recorded before the write, so that any entry left behind by the failed write shows up in the
    // comparison.
    const QStringList entriesBefore = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    TextTable table{productTitles(), {{"a", "b", "c", "d", "e", "f"}}};
    if (tableRefused)
        table.titles.resize(kXlsMaxColumns + 1, "t");
    QVERIFY(!WriteXlsWorkbook(path.toStdString(), table, kSheet));

    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entriesBefore);
    // The directory at the target must still be an empty directory, an existing file must keep its
    // bytes, and in the missing-directory case nothing may appear.
    if (targetIsDirectory)
        QVERIFY(QFileInfo(path).isDir() && QDir(path).isEmpty());
    else if (tableRefused)
        QCOMPARE(readAll(path), before);
    else
        QVERIFY(!QFileInfo::exists(path));
}

void TestXlsWorkbook::replacesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xls");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Gives the target earlier content, so the read-back succeeds only if that content is replaced
    // by a valid workbook.
    f.write("an earlier workbook, longer than nothing");
    f.close();

    const TextTable table{productTitles(), {{gbk("新"), "", "", "", "", ""}}};
    QVERIFY(WriteXlsWorkbook(path.toStdString(), table, kSheet));
    const WorkbookReadBack book = readWorkbook(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QCOMPARE(book.cells(), expectedCells(table));
    // Only out.xls remains; the write left no other file next to it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.xls"});
}

QTEST_GUILESS_MAIN(TestXlsWorkbook)
#include "tst_xlsworkbook.moc"
