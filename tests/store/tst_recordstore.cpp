// The record store's operations on real table files: moving the current record, bookmarks,
// reads, appends, changes, marks and purges, their error codes, table selection by alias,
// title and path, alias rules, and the bulk slot reads of the list reload.
#include "ErrorCodes.h"
#include "Gbk.h"
#include "RecordStore.h"
#include "Resources.h"
#include "StoreFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fixtures;

// Each test function gets, through init, a fresh seed table of four products with bookmarks 16 to
// 19, opened under the alias 数据库 and reached through store_. The tests drive the RecordStore and
// check return values, LastErrorCode, the 0-based CurrentRecordIndex and often the raw file bytes
// against ProductSeedFile. GoToRecord and ReadSlots take 1-based positions while slotAt takes a
// 0-based index, so GoToRecord(3) and slotAt(2) name the same record. Tests that need more tables
// seed them in their own QTemporaryDir and open them in the same store. The metatype declaration
// lets std::string serve as a data column in aliasRules_data.
Q_DECLARE_METATYPE(std::string)

class TestRecordStore : public QObject {
    Q_OBJECT

private slots:
    void init();

    void positionsOnSeed();
    void bookmarksOnSeed();
    void deleteThenPurge();
    void addRecordBecomesCurrent();
    void modifyOnlyStock();
    void kindMismatchWritesNothing_data();
    void kindMismatchWritesNothing();
    void numbersConvertedToFieldType();
    void emptyTable();
    void idsNotReusedAfterPurgingEverything();
    void fieldNamesAndReadByName();

    void openFailures_data();
    void openFailures();
    void openSameFileTwice_data();
    void openSameFileTwice();
    void aliasRules_data();
    void aliasRules();
    void setCurrentTable();
    void closeTable();
    void withoutCurrentTable();
    void errorTexts_data();
    void errorTexts();

    void readSlotsMatchesReadField();
    void readSlotsClamps();
    void hugeTextWidthReadsWithoutAllocating();

private:
    // Shared by every test function; init seeds its table here, and openFailures and
    // openSameFileTwice build their paths relative to it.
    QTemporaryDir dir_;
    std::string seed_;
    // Non-owning view of owner_, so every test reaches whichever store init made last.
    RecordStore* store_ = nullptr;
    // Replaced in init, which destroys the previous test's store together with the tables it held
    // open.
    std::unique_ptr<RecordStore> owner_;
};

// QtTest runs this before every test function, so each one starts with the seed contents open and
// current; the byte-for-byte file comparisons in modifyOnlyStock and kindMismatchWritesNothing
// depend on that.
void TestRecordStore::init()
{
    QVERIFY(dir_.isValid());
    seed_ = seedTable(dir_);
    owner_ = std::make_unique<RecordStore>();
    store_ = owner_.get();
    QVERIFY(store_->OpenTable(seed_, gbk("数据库")));
}

// GoToRecord clamps instead of failing: 0 and the lowest int land on the first record and 9 on the
// last of four, each still returning true. Position 2 is index 1, which holds bookmark 17 and item
// number K002.
void TestRecordStore::positionsOnSeed()
{
    RecordStore& s = *store_;
    QCOMPARE(s.RecordCount(), 4);
    QCOMPARE(s.CurrentRecordIndex(), 0);
    QVERIFY(s.GoToRecord(0));
    QCOMPARE(s.CurrentRecordIndex(), 0);
    QVERIFY(s.GoToRecord(9));
    QCOMPARE(s.CurrentRecordIndex(), 3);
    QVERIFY(s.GoToRecord(-2147483647 - 1));
    QCOMPARE(s.CurrentRecordIndex(), 0);
    QVERIFY(s.GoToRecord(2));
    QCOMPARE(s.LastErrorCode(), 0);
    QCOMPARE(s.GetBookmark(), 17);
    QCOMPARE(s.ReadField(2).bytes, std::string("K002"));
}

// A bookmark that matches no record returns false without setting an error and without moving, so
// the index stays at 2 from bookmark 18. The misses include zero, a negative, the next unused id
// 20 and a value above 32 bits; bookmarks 16 to 19 then map to indexes 0 to 3 in order.
void TestRecordStore::bookmarksOnSeed()
{
    RecordStore& s = *store_;
    QVERIFY(s.GoToBookmark(18));
    QCOMPARE(s.CurrentRecordIndex(), 2);
    for (int64_t missing : {int64_t(20), int64_t(0), int64_t(-5), int64_t(15), int64_t(1) << 40}) {
        QVERIFY(!s.GoToBookmark(missing));
        QCOMPARE(s.LastErrorCode(), 0);
        QCOMPARE(s.CurrentRecordIndex(), 2);
    }
    for (int b = 16; b <= 19; ++b) {
        QVERIFY(s.GoToBookmark(b));
        QCOMPARE(s.CurrentRecordIndex(), b - 16);
        QCOMPARE(s.GetBookmark(), b);
    }
}

// DeleteRecord only marks: the count stays 4, and the record keeps its place, its bookmark and its
// readable fields. PurgeDeleted then removes it and puts the current record at index 0 although
// index 2 was current before, and bookmark 19 moves from index 3 to 2.
void TestRecordStore::deleteThenPurge()
{
    RecordStore& s = *store_;
    QVERIFY(s.GoToBookmark(17));
    QVERIFY(s.DeleteRecord());
    QCOMPARE(s.RecordCount(), 4);
    QCOMPARE(s.GetBookmark(), 17);
    QCOMPARE(s.CurrentRecordIndex(), 1);
    QVERIFY(s.GoToRecord(4));
    QVERIFY(s.GoToBookmark(17));
    QCOMPARE(s.CurrentRecordIndex(), 1);
    QCOMPARE(s.ReadField(2).bytes, std::string("K002")); // a marked record still reads

    QVERIFY(s.GoToRecord(3));
    QVERIFY(s.PurgeDeleted());
    QCOMPARE(s.RecordCount(), 3);
    QCOMPARE(s.CurrentRecordIndex(), 0);
    QVERIFY(!s.GoToBookmark(17));
    QCOMPARE(s.LastErrorCode(), 0);
    QVERIFY(s.GoToBookmark(19));
    QCOMPARE(s.CurrentRecordIndex(), 2);
    QCOMPARE(s.ReadField(2).bytes, std::string("K004"));
}

// An appended record takes the next bookmark, 20, and becomes current at index 4; the float comes
// back widened in real and the int in integer.
void TestRecordStore::addRecordBecomesCurrent()
{
    RecordStore& s = *store_;
    QVERIFY(s.AddRecord({FieldValue::text(gbk("新品")), FieldValue::text("K005"), FieldValue::floatValue(9.5f),
                         FieldValue::text(gbk("件")), FieldValue::intValue(3), FieldValue::text(gbk("备"))}));
    QCOMPARE(s.LastErrorCode(), 0);
    QCOMPARE(s.CurrentRecordIndex(), 4);
    QCOMPARE(s.GetBookmark(), 20);
    QCOMPARE(s.RecordCount(), 5);
    QCOMPARE(s.ReadField(1).bytes, gbk("新品"));
    QCOMPARE(s.ReadField(3).real, 9.5);
    QCOMPARE(s.ReadField(5).integer, int64_t(3));
    // Values beyond the field count are ignored.
    std::vector<FieldValue> seven(7, FieldValue::text("x"));
    // Fields 3 and 5 are numeric, so text there would fail with KindMismatch; the seventh value
    // has no field and is dropped, and the record still gets bookmark 21.
    seven[2] = seven[4] = FieldValue::intValue(1);
    QVERIFY(s.AddRecord(seven));
    QCOMPARE(s.GetBookmark(), 21);
}

// Default-built FieldValues and the absent sixth value leave their fields alone. The whole file
// must equal the seed with only the 32-bit stock at offset 68 of the third slot set to 150.
void TestRecordStore::modifyOnlyStock()
{
    RecordStore& s = *store_;
    QVERIFY(s.GoToBookmark(18));
    QVERIFY(s.ModifyRecord({{}, {}, {}, {}, FieldValue::intValue(150)}));
    QCOMPARE(s.CurrentRecordIndex(), 2);
    std::string expected = ProductSeedFile();
    putI32(expected, slotAt(2) + 68, 150);
    QCOMPARE(readBytes(QString::fromStdString(seed_)), expected);
    QCOMPARE(s.ReadField(5).integer, int64_t(150));
}

// Each row swaps one value of an otherwise fitting record for a value of the wrong kind, once for
// appends and once for changes.
void TestRecordStore::kindMismatchWritesNothing_data()
{
    QTest::addColumn<bool>("add");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("kind");

    QTest::newRow("add: text as the price") << true << 3 << int(ValueKind::Text);
    QTest::newRow("add: number as the name") << true << 1 << int(ValueKind::Int);
    QTest::newRow("add: Bool as the stock") << true << 5 << int(ValueKind::Bool);
    QTest::newRow("add: DateTime as the price") << true << 3 << int(ValueKind::DateTime);
    QTest::newRow("add: byte set as a text") << true << 6 << int(ValueKind::ByteSet);
    QTest::newRow("modify: text as the stock") << false << 5 << int(ValueKind::Text);
    QTest::newRow("modify: number as the remark") << false << 6 << int(ValueKind::Double);
}

// A rejected record must leave the file byte for byte as seeded and the current record at index 1,
// where GoToRecord(2) put it, whether the call was an add or a modify.
void TestRecordStore::kindMismatchWritesNothing()
{
    QFETCH(bool, add);
    QFETCH(int, field);
    QFETCH(int, kind);

    RecordStore& s = *store_;
    QVERIFY(s.GoToRecord(2));
    std::vector<FieldValue> values = {FieldValue::text("a"), FieldValue::text("b"), FieldValue::floatValue(1),
                                      FieldValue::text("c"), FieldValue::intValue(2), FieldValue::text("d")};
    FieldValue wrong;
    // Only the kind is set; the rest of the value stays default.
    wrong.kind = static_cast<ValueKind>(kind);
    values[static_cast<size_t>(field - 1)] = wrong;
    QVERIFY(!(add ? s.AddRecord(values) : s.ModifyRecord(values)));
    QCOMPARE(s.LastErrorCode(), StoreError::KindMismatch);
    QCOMPARE(readBytes(QString::fromStdString(seed_)), ProductSeedFile());
    QCOMPARE(s.CurrentRecordIndex(), 1);
}

// A number of the other numeric kind is converted to the field's type on write. The double 12.3 is
// stored as the float 12.3f, and 7.9 for the Int stock is truncated to 7, both when read back and
// in the file at the offsets 44 and 68 of the appended slot.
void TestRecordStore::numbersConvertedToFieldType()
{
    RecordStore& s = *store_;
    QVERIFY(s.AddRecord({{}, {}, FieldValue::doubleValue(12.3), {}, FieldValue::doubleValue(7.9)}));
    const FieldValue price = s.ReadField(3);
    QCOMPARE(int(price.kind), int(ValueKind::Float));
    QCOMPARE(price.real, double(12.3f));
    const FieldValue stock = s.ReadField(5);
    QCOMPARE(int(stock.kind), int(ValueKind::Int));
    QCOMPARE(stock.integer, int64_t(7));
    const std::string file = readBytes(QString::fromStdString(seed_));
    QCOMPARE(f32At(file, 916 + 44), 12.3f);
    QCOMPARE(i32At(file, 916 + 68), 7);
}

void TestRecordStore::emptyTable()
{
    QTemporaryDir dir;
    // Keeping only the header, with the value at offset 16 set to 0, gives a table file that opens
    // with no records.
    std::string bytes = ProductSeedFile().substr(0, kDataStart);
    putI32(bytes, 16, 0);
    const QString path = dir.filePath(QStringLiteral("empty.edb"));
    QVERIFY(writeBytes(path, bytes));
    RecordStore s;
    QVERIFY(s.OpenTable(path.toStdString(), ""));
    QCOMPARE(s.RecordCount(), 0);
    // On an empty table GoToRecord still succeeds and leaves index 0, though no record is there.
    QVERIFY(s.GoToRecord(1));
    QCOMPARE(s.CurrentRecordIndex(), 0);

    // Reads with no record behind the index fail with SeekFailed yet still return a value of the
    // field's kind, empty text or a zero integer, and GetBookmark gives 0.
    const FieldValue name = s.ReadField(1);
    QCOMPARE(s.LastErrorCode(), StoreError::SeekFailed);
    QCOMPARE(int(name.kind), int(ValueKind::Text));
    QVERIFY(name.bytes.empty());
    const FieldValue stock = s.ReadField(5);
    QCOMPARE(s.LastErrorCode(), StoreError::SeekFailed);
    QCOMPARE(int(stock.kind), int(ValueKind::Int));
    QCOMPARE(stock.integer, int64_t(0));
    QCOMPARE(s.GetBookmark(), 0);
    QCOMPARE(s.LastErrorCode(), StoreError::SeekFailed);

    // Changing or deleting reports NoCurrentRecord, while a missing bookmark stays silent and
    // purging succeeds without touching the file.
    QVERIFY(!s.ModifyRecord({FieldValue::text("x")}));
    QCOMPARE(s.LastErrorCode(), StoreError::NoCurrentRecord);
    QVERIFY(!s.DeleteRecord());
    QCOMPARE(s.LastErrorCode(), StoreError::NoCurrentRecord);
    QVERIFY(!s.GoToBookmark(1));
    QCOMPARE(s.LastErrorCode(), 0);
    QVERIFY(s.PurgeDeleted());
    QCOMPARE(s.LastErrorCode(), 0);
    QCOMPARE(readBytes(path), bytes);

    std::string bulk;
    QVERIFY(s.ReadSlots(1, 10, bulk));
    QVERIFY(bulk.empty());
}

// Deleting and purging all four records shrinks the file to its header, yet the next append gets
// bookmark 20, not 16, so the id counter outlives the records it numbered.
void TestRecordStore::idsNotReusedAfterPurgingEverything()
{
    RecordStore& s = *store_;
    for (int b = 16; b <= 19; ++b) {
        QVERIFY(s.GoToBookmark(b));
        QVERIFY(s.DeleteRecord());
    }
    QVERIFY(s.PurgeDeleted());
    QCOMPARE(s.RecordCount(), 0);
    QCOMPARE(readBytes(QString::fromStdString(seed_)).size(), kDataStart);
    QVERIFY(s.AddRecord({FieldValue::text("again")}));
    QCOMPARE(s.GetBookmark(), 20);
    QCOMPARE(s.CurrentRecordIndex(), 0);
}

void TestRecordStore::fieldNamesAndReadByName()
{
    RecordStore& s = *store_;
    // Fields are numbered 1 to 6; positions outside that range give an empty name and leave the
    // error code at 0.
    QCOMPARE(s.FieldCount(), 6);
    const char* names[] = {"名称", "货号", "单价", "单位", "库存", "备注"};
    for (int i = 1; i <= 6; ++i)
        QCOMPARE(s.FieldName(i), gbk(names[i - 1]));
    QCOMPARE(s.FieldName(0), std::string());
    QCOMPARE(s.LastErrorCode(), 0);
    QCOMPARE(s.FieldName(7), std::string());
    QCOMPARE(s.LastErrorCode(), 0);

    // By-name reads look the fields up by their GBK names, here on the last record.
    QVERIFY(s.GoToRecord(4));
    QCOMPARE(s.ReadField(gbk("备注")).bytes, gbk("吉普车"));
    QCOMPARE(s.ReadField(gbk("库存")).integer, int64_t(200));
    QCOMPARE(s.ReadField(gbk("单价")).real, 125500.0);
}

void TestRecordStore::openFailures_data()
{
    QTest::addColumn<QString>("path"); // relative to the temporary directory; "" = empty path
    QTest::addColumn<int>("code");

    QTest::newRow("empty path") << QString() << int(StoreError::FileNotFound);
    QTest::newRow("missing file") << QStringLiteral("missing.edb") << int(StoreError::FileNotFound);
    QTest::newRow("missing directory") << QStringLiteral("nowhere/x.edb") << int(StoreError::FileNotFound);
    QTest::newRow("file used as a directory") << QStringLiteral("商品数据库.edb/x.edb") << int(StoreError::InvalidPath);
    QTest::newRow("name too long") << QString(300, QLatin1Char('n')) << int(StoreError::InvalidPath);
    QTest::newRow("directory") << QStringLiteral(".") << int(StoreError::AccessDenied);
}

// Whatever the failure code, a failed open adds no table under the new alias and keeps 数据库
// reachable.
void TestRecordStore::openFailures()
{
    QFETCH(QString, path);
    QFETCH(int, code);

    RecordStore& s = *store_;
    // An empty column value means the empty path itself, not the temporary directory.
    const std::string full = path.isEmpty() ? std::string() : QDir(dir_.path()).filePath(path).toStdString();
    QVERIFY(!s.OpenTable(full, gbk("其他")));
    QCOMPARE(s.LastErrorCode(), code);
    QVERIFY(!s.SetCurrentTable(gbk("其他")));
    QVERIFY(s.SetCurrentTable(gbk("数据库"))); // the open tables stay as they were
}

void TestRecordStore::openSameFileTwice_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("same path") << QStringLiteral("商品数据库.edb");
    QTest::newRow("other letter case") << QStringLiteral("商品数据库.EDB");
    QTest::newRow("with dot components") << QStringLiteral("./sub/../商品数据库.edb");
}

// The first open already holds 商品数据库.edb, so each spelling of it, including ones that differ only
// in letter case or in ./.. components, must be refused with AlreadyOpen and leave the current
// record at index 2.
void TestRecordStore::openSameFileTwice()
{
    QFETCH(QString, path);
    RecordStore& s = *store_;
    QVERIFY(s.GoToRecord(3));
    QVERIFY(!s.OpenTable(QDir(dir_.path()).filePath(path).toStdString(), gbk("第二")));
    QCOMPARE(s.LastErrorCode(), StoreError::AlreadyOpen);
    QCOMPARE(s.CurrentRecordIndex(), 2);

    // A relative path is made absolute against the working directory.
    const QString old = QDir::currentPath();
    // The old working directory is restored before any check, because a failing QVERIFY returns at
    // once and would otherwise leave later tests in the temporary directory.
    QDir::setCurrent(dir_.path());
    const bool again = s.OpenTable("商品数据库.edb", "");
    QDir::setCurrent(old);
    QVERIFY(!again);
    QCOMPARE(s.LastErrorCode(), StoreError::AlreadyOpen);
}

// Valid aliases start with a half- or full-width letter or a Chinese character and go on with
// letters, digits or Chinese characters. Digits first, underscores, spaces, punctuation, Greek
// letters and a lead byte with no trail byte are refused.
void TestRecordStore::aliasRules_data()
{
    QTest::addColumn<std::string>("alias");
    QTest::addColumn<bool>("valid");

    QTest::newRow("Chinese") << gbk("数据库") << true;
    QTest::newRow("letters and digits") << std::string("db1") << true;
    QTest::newRow("full-width letter first") << gbk("Ａ表") << true;
    QTest::newRow("full-width digits after") << gbk("表１２") << true;
    QTest::newRow("full-width small letters") << gbk("ａｂｃ") << true;
    QTest::newRow("GBK extension character") << gbk("丂") << true;
    QTest::newRow("digit first") << std::string("1db") << false;
    QTest::newRow("full-width digit first") << gbk("１表") << false;
    QTest::newRow("underscore") << std::string("a_b") << false;
    QTest::newRow("space") << std::string("a b") << false;
    QTest::newRow("Chinese full stop") << gbk("表。") << false;
    QTest::newRow("full-width punctuation") << gbk("表！") << false;
    QTest::newRow("Greek letter") << gbk("α") << false;
    QTest::newRow("lone lead byte") << std::string("a\xB0") << false;
}

// A valid alias adds a second table to the same store, so switching away and back must work. When
// the alias is refused, looking up the file title other must find nothing.
void TestRecordStore::aliasRules()
{
    QFETCH(std::string, alias);
    QFETCH(bool, valid);

    QTemporaryDir dir;
    const std::string path = seedTable(dir, QStringLiteral("other.edb"));
    RecordStore& s = *store_;
    QCOMPARE(s.OpenTable(path, alias), valid);
    QCOMPARE(s.LastErrorCode(), valid ? StoreError::None : StoreError::InvalidAlias);
    if (valid) {
        QVERIFY(s.SetCurrentTable(gbk("数据库")));
        QVERIFY(s.SetCurrentTable(alias));
        QCOMPARE(s.RecordCount(), 4);
    } else {
        QVERIFY(!s.SetCurrentTable("other")); // nothing was added
    }
}

void TestRecordStore::setCurrentTable()
{
    RecordStore& s = *store_;
    QTemporaryDir dir;
    // A second table whose file title is the first table's alias, opened later.
    const std::string second = seedTable(dir, QStringLiteral("数据库.edb"));
    // Opening makes the new table current, so the add below goes into the second file, giving it 5
    // records against the first's 4; those counts tell the two tables apart.
    QVERIFY(s.OpenTable(second, "Second"));
    QVERIFY(s.GoToBookmark(19));
    QVERIFY(s.AddRecord({FieldValue::text("only in the second")}));
    QCOMPARE(s.RecordCount(), 5);

    // The alias is searched before the file title.
    QVERIFY(s.SetCurrentTable(gbk("数据库")));
    QCOMPARE(s.RecordCount(), 4);
    // Aliases and titles ignore the case of ASCII letters.
    QVERIFY(s.SetCurrentTable("sECOND"));
    QCOMPARE(s.RecordCount(), 5);
    QVERIFY(s.SetCurrentTable(gbk("商品数据库")));
    QCOMPARE(s.RecordCount(), 4);
    // The full path, as GBK.
    const std::string secondGbk = gbk(second);
    QVERIFY(s.SetCurrentTable(secondGbk));
    QCOMPARE(s.RecordCount(), 5);
    QCOMPARE(s.CurrentRecordIndex(), 4); // each table keeps its own current record

    // An unknown name leaves the current table.
    QVERIFY(!s.SetCurrentTable("nothing"));
    QCOMPARE(s.LastErrorCode(), StoreError::TableNotOpen);
    QCOMPARE(s.RecordCount(), 5);
    QVERIFY(!s.SetCurrentTable(""));
    QCOMPARE(s.LastErrorCode(), StoreError::TableNotOpen);
    // A trail byte that looks like an ASCII letter is not folded: 丄 is 81 41 ('A'), 乤 is 81 61 ('a').
    QVERIFY(s.OpenTable(seedTable(dir, QStringLiteral("third.edb")), gbk("丄")));
    QVERIFY(!s.SetCurrentTable(gbk("乤")));
    QVERIFY(s.SetCurrentTable(gbk("丄")));
}

// Closing drops the table and its locks, so its path opens again, e.g. after its file was replaced.
void TestRecordStore::closeTable()
{
    RecordStore& s = *store_;
    QTemporaryDir dir;
    const std::string second = seedTable(dir, QStringLiteral("second.edb"));
    QVERIFY(s.OpenTable(second, "Second"));
    QVERIFY(s.GoToRecord(2));
    // The hold on record 2 of the second file would block another store holding the same record if
    // closing left it behind.
    QVERIFY(s.HoldCurrentRecord());

    // Not the current one: the current table stays.
    QVERIFY(s.CloseTable(gbk("数据库")));
    QVERIFY(!s.SetCurrentTable(gbk("数据库")));
    QCOMPARE(s.LastErrorCode(), StoreError::TableNotOpen);
    QCOMPARE(s.RecordCount(), 4);

    // The current one: none is current after, and its hold went with it.
    QVERIFY(s.CloseTable("second"));
    QCOMPARE(s.RecordCount(), 0);
    QCOMPARE(s.LastErrorCode(), StoreError::NoCurrentTable);
    // A separate store on the same file can now take the hold the closed table had, which shows
    // the close released it.
    RecordStore other;
    QVERIFY(other.OpenTable(second, "Other"));
    QVERIFY(other.GoToRecord(2));
    QVERIFY(other.HoldCurrentRecord());
    other.ReleaseCurrentRecord();

    // A closed alias is gone for good, and the file opens again under its old alias.
    QVERIFY(!s.CloseTable("second"));
    QCOMPARE(s.LastErrorCode(), StoreError::TableNotOpen);
    QVERIFY(s.OpenTable(second, "Second"));
    QCOMPARE(s.RecordCount(), 4);
}

// With no table open, each call returns its failing value and sets NoCurrentTable. SetCurrentTable
// reports TableNotOpen because no name can match, and CurrentRecordIndex is -1.
void TestRecordStore::withoutCurrentTable()
{
    RecordStore s;
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"FieldCount", [&] { return s.FieldCount() == 0; }},
        {"FieldName", [&] { return s.FieldName(1).empty(); }},
        {"RecordCount", [&] { return s.RecordCount() == 0; }},
        {"GoToRecord", [&] { return !s.GoToRecord(1); }},
        {"GetBookmark", [&] { return s.GetBookmark() == 0; }},
        {"GoToBookmark", [&] { return !s.GoToBookmark(16); }},
        {"AddRecord", [&] { return !s.AddRecord({}); }},
        {"ModifyRecord", [&] { return !s.ModifyRecord({}); }},
        {"DeleteRecord", [&] { return !s.DeleteRecord(); }},
        {"PurgeDeleted", [&] { return !s.PurgeDeleted(); }},
        {"RecordLength", [&] { return s.RecordLength() == 0; }},
        {"ReadSlots", [&] { std::string b; return !s.ReadSlots(1, 1, b); }},
    };
    for (const auto& [name, call] : calls) {
        // The call's name travels with the check, so a failure says which call broke.
        QVERIFY2(call(), name);
        QVERIFY2(s.LastErrorCode() == StoreError::NoCurrentTable, name);
    }
    QVERIFY(!s.SetCurrentTable(gbk("数据库")));
    QCOMPARE(s.LastErrorCode(), StoreError::TableNotOpen);
    QCOMPARE(s.CurrentRecordIndex(), -1);
}

void TestRecordStore::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // Besides the listed codes, -2, -99 and the positive 1 show that a code without its own text
    // gets the generic one, while 0 gives an empty string.
    const std::pair<int, const char*> rows[] = {
        {0, ""},
        {-1, "未知错误"},
        {-3, "指定文件未找到"},
        {-4, "无效的路径"},
        {-5, "打开文件过多"},
        {-6, "指定文件不能被访问"},
        {-7, "无效的文件号"},
        {-10, "文件指针定位失败"},
        {-11, "访问文件时硬件产生故障"},
        {-12, "访问文件时产生共享冲突"},
        {-13, "加锁文件失败"},
        {-14, "磁盘空间不够"},
        {-15, "已经到达文件尾"},
        {-21, "打开指定数据库失败"},
        {-22, "指定文件不是数据库文件"},
        {-23, "指定数据库文件版本太高，无法读入，请升级系统软件"},
        {-24, "无效的别名。别名首字符必须为全半角字母或汉字，其他字符必须为全半角字母、全半角数字或汉字"},
        {-28, "加锁失败"},
        {-38, "指定数据库已经被打开"},
        {-45, "分配内存空间失败"},
        {-46, "读指定字段失败"},
        {-60, "现行记录不存在"},
        {-62, "读记录失败"},
        {-65, "取数据库记录数失败"},
        {-66, "未打开指定数据库"},
        {-67, "未设置当前数据库"},
        {-72, "所提供数据的类型与字段类型不匹配"},
        {-78, "未提供数据库访问密码或提供了错误的密码"},
        {-2, "未知错误"},
        {-99, "未知错误"},
        {1, "未知错误"},
    };
    for (const auto& [code, text] : rows)
        QTest::addRow("%d", code) << code << QString::fromUtf8(text);
}

void TestRecordStore::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    // The expected text is converted with fromQString into the byte form StoreErrorText returns; a
    // failed conversion stops the row.
    const std::optional<std::string> expected = fromQString(text);
    QVERIFY(expected);
    QCOMPARE(StoreErrorText(code), *expected);
}

// ReadSlots copies raw 92-byte slots from a 1-based position without moving the current record.
// SlotBookmark and DecodeField, applied to one slot, must agree with GetBookmark and ReadField on
// the record at that position.
void TestRecordStore::readSlotsMatchesReadField()
{
    RecordStore& s = *store_;
    QCOMPARE(s.RecordLength(), 92);
    QVERIFY(s.GoToRecord(3));
    std::string bulk;
    QVERIFY(s.ReadSlots(1, 4, bulk));
    QCOMPARE(bulk.size(), size_t(4 * 92));
    QCOMPARE(bulk, ProductSeedFile().substr(kDataStart));
    QCOMPARE(s.CurrentRecordIndex(), 2); // not moved
    for (int i = 0; i < 4; ++i) {
        const char* slot = bulk.data() + 92 * i;
        QVERIFY(s.GoToRecord(i + 1));
        QCOMPARE(RecordStore::SlotBookmark(slot), s.GetBookmark());
        for (int f = 1; f <= 6; ++f) {
            const FieldValue decoded = s.DecodeField(slot, f);
            const FieldValue one = s.ReadField(f);
            QCOMPARE(int(decoded.kind), int(one.kind));
            QCOMPARE(decoded.bytes, one.bytes);
            QCOMPARE(decoded.integer, one.integer);
            QCOMPARE(decoded.real, one.real);
        }
    }
    // A marked slot gives its Bookmark all the same.
    QVERIFY(s.GoToBookmark(18));
    QVERIFY(s.DeleteRecord());
    QVERIFY(s.ReadSlots(3, 1, bulk));
    QCOMPARE(RecordStore::SlotBookmark(bulk.data()), 18);
}

// ReadSlots trims the requested range to the records that exist and replaces the buffer's old
// contents. 3 and 10 give slots 3 and 4, and -1 with 3 covers positions -1 to 1, so only slot 1. A
// start past 4, a count of 0, or the largest ints give nothing, without overflowing.
void TestRecordStore::readSlotsClamps()
{
    RecordStore& s = *store_;
    std::string bulk = "stale";
    QVERIFY(s.ReadSlots(3, 10, bulk));
    QCOMPARE(bulk, ProductSeedFile().substr(slotAt(2)));
    QVERIFY(s.ReadSlots(-1, 3, bulk));
    QCOMPARE(bulk, ProductSeedFile().substr(kDataStart, 92));
    QVERIFY(s.ReadSlots(5, 3, bulk));
    QVERIFY(bulk.empty());
    QVERIFY(s.ReadSlots(1, 0, bulk));
    QVERIFY(bulk.empty());
    QVERIFY(s.ReadSlots(2147483647, 2147483647, bulk));
    QVERIFY(bulk.empty());
}

// A damaged catalogue may give a text field a width of 2 GB that the file cannot hold. Reading it
// must fail from the file size alone: a child process with little address space left would
// otherwise get −45 (or be killed) while allocating room for bytes that are not there.
void TestRecordStore::hugeTextWidthReadsWithoutAllocating()
{
    std::string bytes = ProductSeedFile();
    // Only the 备注 width changes; the record bytes stay as seeded, so field 2 still reads K001.
    putI32(bytes, 116 + 72 * 5 + 28, 2147483647); // 备注: Text, width 2^31 - 1
    const QString path = dir_.filePath(QStringLiteral("wide.edb"));
    QVERIFY(writeBytes(path, bytes));

    // Flushing first stops stdio output buffered before the fork from being written twice, once by
    // each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child caps its address space at what it already maps plus 256 MiB, so an allocation
    // sized from the damaged width would fail or kill it rather than succeed.
    if (child == 0) {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20);
        const rlimit limit{room, room};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(3);
        RecordStore store;
        if (!store.OpenTable(path.toStdString(), std::string()) || !store.GoToRecord(1))
            ::_exit(4);
        // The read must fail with FieldReadFailed and an empty Text value, and the next field must
        // still read normally.
        const FieldValue remark = store.ReadField(6);
        const bool ok = remark.kind == ValueKind::Text && remark.bytes.empty() && store.LastErrorCode() == StoreError::FieldReadFailed
            && store.ReadField(2).bytes == "K001";
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // A child ended by a signal, such as a kill under the memory limit, does not count as exited.
    QVERIFY2(WIFEXITED(status), "the child died reading the field");
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
