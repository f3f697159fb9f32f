// The table file's bytes as the store writes and accepts them: the seed file, the opening
// checks and repair, the text and number encodings, appends and compaction. Every expectation
// is built here from raw bytes, independently of the code under test.
#include "ErrorCodes.h"
#include "Gbk.h"
#include "RecordStore.h"
#include "Resources.h"
#include "StoreFixtures.h"
#include "TableFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <limits>

using namespace fixtures;

// Lets FieldValue and std::string serve as QTest data columns.
Q_DECLARE_METATYPE(FieldValue)
Q_DECLARE_METATYPE(std::string)

namespace {

// The sample product table, written out byte by byte from its description.
std::string expectedSeed()
{
    // 916 bytes are the 548-byte header and catalogue plus four 92-byte slots. Starting from zeros
    // leaves every byte not put below at zero.
    std::string f(916, '\0');
    // Overwrites bytes in place; the size of f never changes.
    auto put = [&](size_t at, const std::string& bytes) { f.replace(at, bytes.size(), bytes); };
    put(0, "WEDB");
    put(4, hex("00 00 01 00"));             // version 65536
    put(8, hex("92 75 AE BC 3D AA E4 40")); // the stamp, double 42321.92928240741
    // Three int32s at 16, 20 and 24: record count, next id and record length (4, 20 and 92, as the
    // other tests use them).
    put(16, hex("04000000 14000000 5c000000"));
    // Field count at offset 112, followed by the catalogue.
    put(112, hex("06000000"));
    // typeOffsetWidth holds three little-endian int32s: type, offset within the slot, and width.
    struct Field { const char* name; const char* typeOffsetWidth; };
    const Field fields[] = {
        {"c3fbb3c6", "0a000000 04000000 14000000"}, // 名称 Text 4 20
        {"bbf5bac5", "0a000000 18000000 14000000"}, // 货号 Text 24 20
        {"b5a5bcdb", "05000000 2c000000 00000000"}, // 单价 Float 44
        {"b5a5cebb", "0a000000 30000000 14000000"}, // 单位 Text 48 20
        {"bfe2b4e6", "03000000 44000000 00000000"}, // 库存 Int 68
        {"b1b8d7a2", "0a000000 48000000 14000000"}, // 备注 Text 72 20
    };
    // Descriptor i starts at 116 + 72*i, with its name first and the three ints at +20. For
    // example, field 3's type lies at 280.
    for (size_t i = 0; i < 6; ++i) {
        put(116 + 72 * i, hex(fields[i].name));
        put(116 + 72 * i + 20, hex(fields[i].typeOffsetWidth));
    }
    const std::string product = hex("b2e2cad4c9ccc6b7"); // 测试商品
    const std::string oldRemark = hex("cac7b3f5cabcc8edbcfeb5c4b2e2cad4"); // 是初始软件的测试
    struct Slot { const char* id; const char* item; const char* price; const char* unit; const char* stock; std::string remark; };
    const Slot rows[] = {
        {"10000000", "K001", "0000c841", "b8f6", "64000000", hex("54d0f4 00") + oldRemark},
        {"11000000", "K002", "0000fa42", "cbab", "c8000000", hex("bfe3d7d3 00") + oldRemark.substr(1)},
        {"12000000", "K003", "0000fa42", "ccf5", "c7000000", hex("c4dad2c2")},
        {"13000000", "K004", "001ef547", "c1be", "c8000000", hex("bcaac6d5b3b5")},
    };
    // Slot i starts at 548 + 92*i. Its parts sit at the catalogue's offsets: id 0, name 4, item
    // 24, price 44, unit 48, stock 68, remark 72. Slot 2 therefore starts at 732.
    for (size_t i = 0; i < 4; ++i) {
        const size_t s = 548 + 92 * i;
        put(s, hex(rows[i].id));
        put(s + 4, product);
        put(s + 24, rows[i].item);
        put(s + 44, hex(rows[i].price));
        put(s + 48, hex(rows[i].unit));
        put(s + 68, hex(rows[i].stock));
        put(s + 72, rows[i].remark);
    }
    return f;
}

// Returns the first index where the bytes differ. If one string is a prefix of the other, it
// returns the shorter length, and for equal strings their size.
size_t firstDifference(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return n;
}

// Evaluates each argument once. On a mismatch it reports the offset and sizes rather than dumping
// the bytes; QFAIL returns from the calling test function.
#define COMPARE_BYTES(actual, expected)                                                             \
    do {                                                                                             \
        const std::string a_ = (actual), e_ = (expected);                                            \
        if (a_ != e_)                                                                                \
            QFAIL(qPrintable(QStringLiteral("bytes differ at offset %1 (sizes %2 and %3)")          \
                                 .arg(firstDifference(a_, e_)).arg(a_.size()).arg(e_.size())));      \
    } while (false)

// Counts the entries of /proc/self/fd. It is used only as a before/after difference, so any
// descriptor the listing itself holds cancels out.
int openDescriptors()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// A table of `count` product slots built from the seed's header and catalogue: slot i has id i+1,
// name "N<i>" and stock i; `nextId` goes into the header.
std::string productTable(int count, int32_t nextId)
{
    // Takes the seed's header and catalogue (the first kDataStart bytes), then overwrites count
    // and next id. resize zero-fills the new slots.
    std::string f = ProductSeedFile().substr(0, kDataStart);
    putI32(f, 16, count);
    putI32(f, 20, nextId);
    f.resize(kDataStart + kRecordLength * static_cast<size_t>(count), '\0');
    for (int i = 0; i < count; ++i) {
        const size_t s = slotAt(i);
        // Ids here start at 1, not at the seed's 16. Slot 2, for example, has id 3, name "N2" and
        // stock 2.
        putI32(f, s, i + 1);
        const std::string name = "N" + std::to_string(i);
        f.replace(s + 4, name.size(), name);
        putI32(f, s + 68, i);
    }
    return f;
}

// Header and catalogue of a table with one field of every stored type; 52-byte slots.
std::string everyTypeTable()
{
    // Offsets are packed after the 4-byte id using the sizes below: 4+1=5, 5+2=7, ..., 44+8=52,
    // which is the record length. Only the text field has a non-zero width.
    struct Field { const char* name; int type; int offset; int width; };
    const Field fields[] = {
        {"b", 1, 4, 0}, {"s", 2, 5, 0}, {"i", 3, 7, 0}, {"l", 4, 11, 0}, {"f", 5, 19, 0},
        {"d", 6, 23, 0}, {"bo", 7, 31, 0}, {"dt", 8, 32, 0}, {"r", 9, 40, 0}, {"t", 10, 44, 8},
    };
    const int n = 10;
    // 116 + 72*10 = 836 bytes, with no slots: count 0, next id 1, record length 52.
    std::string f(116 + 72 * n, '\0');
    f.replace(0, 4, "WEDB");
    putI32(f, 4, 65536);
    putI32(f, 16, 0);
    putI32(f, 20, 1);
    putI32(f, 24, 52);
    putI32(f, 112, n);
    for (int i = 0; i < n; ++i) {
        const size_t d = 116 + 72 * static_cast<size_t>(i);
        f.replace(d, std::strlen(fields[i].name), fields[i].name);
        putI32(f, d + 20, fields[i].type);
        putI32(f, d + 24, fields[i].offset);
        putI32(f, d + 28, fields[i].width);
    }
    return f;
}

// End of the 836-byte catalogue, where the first slot begins.
constexpr int kEveryTypeDataStart = 116 + 72 * 10;
// Indexed by field number minus one: each field's offset within the slot and its stored byte size.
constexpr int kEveryTypeOffsets[] = {4, 5, 7, 11, 19, 23, 31, 32, 40, 44};
constexpr int kEveryTypeSizes[] = {1, 2, 4, 8, 4, 8, 1, 8, 4, 8};

// Builds kind, integer and real combinations that the named constructors do not offer, such as a
// Bool carrying 5.
FieldValue valueOf(ValueKind kind, int64_t integer, double real)
{
    FieldValue v;
    v.kind = kind;
    v.integer = integer;
    v.real = real;
    return v;
}

} // namespace

class TestTableFile : public QObject {
    Q_OBJECT

private slots:
    void seedFileIsTheSampleTable();
    void openChecks_data();
    void openChecks();
    void repairOnOpen_data();
    void repairOnOpen();
    void textEncoding_data();
    void textEncoding();
    void shorterTextKeepsOldBytes();
    void appendWritesSlotAndCounts();
    void compactSeed();
    void compactWithoutMarksLeavesFileUnchanged();
    void compactAcrossChunks_data();
    void compactAcrossChunks();
    void numberEncoding_data();
    void numberEncoding();
    void decodingStoredBytes_data();
    void decodingStoredBytes();
};

// Checks the seed byte for byte against the layout rebuilt by expectedSeed.
void TestTableFile::seedFileIsTheSampleTable()
{
    QCOMPARE(ProductSeedFile().size(), size_t(916));
    COMPARE_BYTES(ProductSeedFile(), expectedSeed());
    // The texts above were written as GBK code points; the codec agrees with them.
    QCOMPARE(gbk("测试商品"), hex("b2e2cad4c9ccc6b7"));
}

// Each row patches the seed file (bytes at an offset, then an optional cut) and says which
// code the opening gives: 0 for an accepted file.
void TestTableFile::openChecks_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<std::string>("patch");
    QTest::addColumn<int>("cutTo");
    QTest::addColumn<int>("code");

    // A patch replaces exactly patch.size() bytes, and cutTo -1 keeps the full length.
    auto row = [](const char* name, int offset, const std::string& patch, int cutTo, int code) {
        QTest::newRow(name) << offset << patch << cutTo << code;
    };
    // d1 is the first field's descriptor, d3 the third's (the Float field).
    const int d1 = 116, d3 = 116 + 72 * 2;
    row("seed as it is", 0, "", -1, 0);
    row("password-protected variant", 0, "WCDB", -1, StoreError::PasswordRequired);
    row("other magic", 0, "WEDC", -1, StoreError::NotADatabase);
    row("lower-case magic", 0, "wedb", -1, StoreError::NotADatabase);
    row("empty file", 0, "", 0, StoreError::NotADatabase);
    // At 111 bytes the file ends before the field count at 112.
    row("header cut short", 0, "", 111, StoreError::NotADatabase);
    // A WCDB file that is too short gives NotADatabase, not PasswordRequired.
    row("variant cut short", 0, "WCDB", 60, StoreError::NotADatabase);
    row("record length 0", 24, hex("00000000"), -1, StoreError::NotADatabase);
    row("record length negative", 24, hex("ffffffff"), -1, StoreError::NotADatabase);
    // The record length must be at least 4, room for the id; 4 itself is accepted.
    row("record length 3, no room for the id", 24, hex("03000000"), -1, StoreError::NotADatabase);
    row("record length 4, the id alone", 24, hex("04000000"), -1, 0);
    row("next record id 0", 20, hex("00000000"), -1, StoreError::NotADatabase);
    row("next record id negative", 20, hex("feffffff"), -1, StoreError::NotADatabase);
    row("record count negative", 16, hex("ffffffff"), -1, StoreError::NotADatabase);
    row("version 65537", 4, hex("01000100"), -1, StoreError::VersionTooHigh);
    row("version with top bit", 4, hex("ffffffff"), -1, StoreError::VersionTooHigh);
    row("version 65535", 4, hex("ffff0000"), -1, 0);
    row("version 0", 4, hex("00000000"), -1, 0);
    // Writes version 65537 together with a record length of 0. NotADatabase is expected, so the
    // counts are rejected before the version is.
    row("bad counts before version", 4, hex("01000100 9275AEBC3DAAE440 04000000 14000000 00000000"), -1, StoreError::NotADatabase);
    row("field count 0", 112, hex("00000000"), -1, StoreError::NotADatabase);
    row("field count negative", 112, hex("ffffffff"), -1, StoreError::NotADatabase);
    // A catalogue of that many 72-byte descriptors would run past the 916-byte file.
    row("field count beyond the file", 112, hex("e8030000"), -1, StoreError::NotADatabase);
    row("field count huge", 112, hex("ffffff7f"), -1, StoreError::NotADatabase);
    // One byte short of the six-field catalogue, which ends at 548.
    row("catalogue cut short", 0, "", 116 + 72 * 6 - 1, StoreError::NotADatabase);
    // The header still claims four records that are absent; this is accepted here, and
    // repairOnOpen checks the count.
    row("catalogue only", 0, "", 548, 0);
    // 17 non-zero bytes are rejected, while 16 bytes followed by a zero are accepted.
    row("name without zero byte", d1, std::string(17, 'A'), -1, StoreError::NotADatabase);
    row("name of 16 bytes", d1, std::string(16, 'A') + '\0', -1, 0);
    // Types 0 and 13 are rejected; 12 is accepted.
    row("type 0", d1 + 20, hex("00000000"), -1, StoreError::NotADatabase);
    row("type 13", d1 + 20, hex("0d000000"), -1, StoreError::NotADatabase);
    row("memo type accepted", d1 + 20, hex("0c000000"), -1, 0);
    row("offset negative", d1 + 24, hex("ffffffff"), -1, StoreError::NotADatabase);
    row("offset past the slot not checked", d1 + 24, hex("10270000"), -1, 0);
    row("text width 0", d1 + 28, hex("00000000"), -1, StoreError::NotADatabase);
    row("text width negative", d1 + 28, hex("fbffffff"), -1, StoreError::NotADatabase);
    // The width is checked for the text field; a Float field with a negative width still opens.
    row("width of a float ignored", d3 + 28, hex("f9ffffff"), -1, 0);
}

void TestTableFile::openChecks()
{
    QFETCH(int, offset);
    QFETCH(std::string, patch);
    QFETCH(int, cutTo);
    QFETCH(int, code);

    QTemporaryDir dir;
    std::string bytes = ProductSeedFile();
    bytes.replace(static_cast<size_t>(offset), patch.size(), patch);
    if (cutTo >= 0)
        bytes.resize(static_cast<size_t>(cutTo));
    const QString path = dir.filePath(QStringLiteral("t.edb"));
    QVERIFY(writeBytes(path, bytes));

    // Taken before opening, so a refused file must leave the descriptor count unchanged.
    const int descriptorsBefore = openDescriptors();
    RecordStore store;
    const bool opened = store.OpenTable(path.toStdString(), gbk("数据库"));
    QCOMPARE(store.LastErrorCode(), code);
    QCOMPARE(opened, code == 0);
    if (code != 0) {
        // A refused opening writes nothing to the file.
        COMPARE_BYTES(readBytes(path), bytes);
        QCOMPARE(openDescriptors(), descriptorsBefore); // the file was closed again
        // With no table open, FieldCount gives 0 and itself sets NoCurrentTable, which the next
        // line reads.
        QCOMPARE(store.FieldCount(), 0);
        QCOMPARE(store.LastErrorCode(), StoreError::NoCurrentTable);
        QVERIFY(!store.SetCurrentTable(gbk("数据库")));
    } else {
        QCOMPARE(store.FieldCount(), 6);
    }
}

void TestTableFile::repairOnOpen_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("headerCount");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("repairedSize");

    // 874 bytes hold three whole slots plus 50 bytes. The partial slot is cut to 824 = 548 + 3*92,
    // and the count is lowered from 4 to 3.
    QTest::newRow("last slot cut short") << 548 + 3 * 92 + 50 << 4 << 3 << 824;
    QTest::newRow("surplus part slot") << 548 + 4 * 92 + 10 << 4 << 4 << 916;
    // The file holds four slots but the header counts 2; the uncounted slots are cut, leaving 548
    // + 2*92 = 732.
    QTest::newRow("surplus whole slots") << 916 << 2 << 2 << 732;
    // 1107 bytes with count 4: everything past the four counted slots goes, leaving 916.
    QTest::newRow("bytes beyond a large count") << 916 + 92 * 2 + 7 << 4 << 4 << 916;
    QTest::newRow("no slot at all") << 548 << 4 << 0 << 548;
    // 578 bytes with count 1: the first slot is incomplete, so the count becomes 0 and only the
    // catalogue stays.
    QTest::newRow("part of the first slot") << 548 + 30 << 1 << 0 << 548;
    QTest::newRow("intact") << 916 << 4 << 4 << 916;
}

void TestTableFile::repairOnOpen()
{
    QFETCH(int, fileSize);
    QFETCH(int, headerCount);
    QFETCH(int, count);
    QFETCH(int, repairedSize);

    QTemporaryDir dir;
    std::string bytes = ProductSeedFile();
    // Growing past the seed pads with 0x55 bytes; a smaller size cuts the seed.
    bytes.resize(static_cast<size_t>(fileSize), '\x55');
    putI32(bytes, 16, headerCount);
    const QString path = dir.filePath(QStringLiteral("t.edb"));
    QVERIFY(writeBytes(path, bytes));

    RecordStore store;
    QVERIFY(store.OpenTable(path.toStdString(), ""));
    QCOMPARE(store.RecordCount(), count);

    // The repair only truncates and rewrites the count, so the expected file is a prefix of the
    // written one.
    std::string expected = bytes.substr(0, static_cast<size_t>(repairedSize));
    putI32(expected, 16, count);
    COMPARE_BYTES(readBytes(path), expected);
}

void TestTableFile::textEncoding_data()
{
    QTest::addColumn<std::string>("text");
    // The name field is 20 bytes wide.
    QTest::addColumn<std::string>("stored"); // the 20 bytes of the field afterwards
    QTest::addColumn<std::string>("read");

    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    QTest::newRow("19 bytes") << twenty.substr(0, 19) << twenty.substr(0, 19) + '\0' << twenty.substr(0, 19);
    QTest::newRow("20 bytes fill the field") << twenty << twenty << twenty;
    // The 21st byte is dropped, with no terminator; all 20 bytes read back.
    QTest::newRow("21 bytes are cut") << twenty + "U" << twenty << twenty;
    // Only the first byte of the two-byte character fits. It is stored and read back as it is,
    // with no trimming to whole characters.
    const std::string split = twenty.substr(0, 19) + hex("b2e2"); // 测 across the end
    QTest::newRow("double-byte character split") << split << split.substr(0, 20) << split.substr(0, 20);
    // An empty text leaves all 20 bytes zero and reads back empty.
    QTest::newRow("empty") << std::string() << std::string(20, '\0') << std::string();
}

void TestTableFile::textEncoding()
{
    QFETCH(std::string, text);
    QFETCH(std::string, stored);
    QFETCH(std::string, read);

    QTemporaryDir dir;
    const std::string path = seedTable(dir);
    RecordStore store;
    QVERIFY(store.OpenTable(path, ""));
    // Only the first two values are given. The seed ends at 916, so the new slot starts there:
    // name at +4, item at +24.
    QVERIFY(store.AddRecord({FieldValue::text(text), FieldValue::text("K")}));
    const std::string file = readBytes(QString::fromStdString(path));
    QCOMPARE(file.substr(916 + 4, 20), stored);
    // The item field follows the name directly, so an overrunning 21st byte would appear here.
    QCOMPARE(file.substr(916 + 24, 2), std::string("K\0", 2)); // the next field is untouched
    QCOMPARE(store.ReadField(1).bytes, read);
    QCOMPARE(store.ReadField(2).bytes, std::string("K"));
}

void TestTableFile::shorterTextKeepsOldBytes()
{
    QTemporaryDir dir;
    const std::string path = seedTable(dir);
    RecordStore store;
    QVERIFY(store.OpenTable(path, ""));
    QVERIFY(store.GoToRecord(1));
    // Empty values leave their fields alone; only the remark gets "A" and one zero byte.
    QVERIFY(store.ModifyRecord({{}, {}, {}, {}, {}, FieldValue::text("A")}));

    std::string expected = expectedSeed();
    // The remark of slot 0 starts at 548 + 72. After "A" and its zero, the old remark's remaining
    // bytes stay, and reading stops at the zero.
    expected.replace(548 + 72, 2, std::string("A\0", 2)); // the rest of the old remark stays
    COMPARE_BYTES(readBytes(QString::fromStdString(path)), expected);
    QCOMPARE(store.ReadField(6).bytes, std::string("A"));
}

void TestTableFile::appendWritesSlotAndCounts()
{
    QTemporaryDir dir;
    const std::string path = seedTable(dir);
    RecordStore store;
    QVERIFY(store.OpenTable(path, ""));
    QVERIFY(store.AddRecord({FieldValue::text(gbk("螺丝")), FieldValue::text("K005"), FieldValue::floatValue(2.5f),
                             FieldValue::text(gbk("盒")), FieldValue::intValue(-7), FieldValue::text("")}));

    std::string expected = expectedSeed();
    // After the append the count is 5 and next id 21; the new slot takes the old next id, 20.
    putI32(expected, 16, 5);
    putI32(expected, 20, 21);
    std::string slot(92, '\0');
    putI32(slot, 0, 20);
    slot.replace(4, 4, gbk("螺丝"));
    slot.replace(24, 4, "K005");
    slot.replace(44, 4, hex("00002040")); // 2.5f
    slot.replace(48, 2, gbk("盒"));
    putI32(slot, 68, -7);
    expected += slot;
    COMPARE_BYTES(readBytes(QString::fromStdString(path)), expected);

    // Absent values leave their fields zero.
    QVERIFY(store.AddRecord({}));
    // The second append gets id 21, and every other byte is zero; count 6, next id 22.
    std::string empty(92, '\0');
    putI32(empty, 0, 21);
    const std::string file = readBytes(QString::fromStdString(path));
    QCOMPARE(file.size(), size_t(916 + 2 * 92));
    COMPARE_BYTES(file.substr(916 + 92), empty);
    QCOMPARE(i32At(file, 16), 6);
    QCOMPARE(i32At(file, 20), 22);
}

void TestTableFile::compactSeed()
{
    QTemporaryDir dir;
    const std::string path = seedTable(dir);
    RecordStore store;
    QVERIFY(store.OpenTable(path, ""));
    // The seed's ids are 16 to 19, so bookmark 17 is slot 1.
    QVERIFY(store.GoToBookmark(17));
    QVERIFY(store.DeleteRecord());
    // Deleting marks a record by negating its id in place.
    QCOMPARE(i32At(readBytes(QString::fromStdString(path)), slotAt(1)), -17);
    QVERIFY(store.DeleteRecord()); // already marked: stays as it is
    QCOMPARE(i32At(readBytes(QString::fromStdString(path)), slotAt(1)), -17);
    QVERIFY(store.PurgeDeleted());

    const std::string seed = expectedSeed();
    // Slot 0 (ending at 640) is kept, then slots 2 and 3 move down by one. The count becomes 3,
    // and next id stays 20, so removed ids are not reused.
    std::string expected = seed.substr(0, 548 + 92) + seed.substr(slotAt(2), 2 * 92);
    putI32(expected, 16, 3);
    const std::string file = readBytes(QString::fromStdString(path));
    COMPARE_BYTES(file, expected);
    QCOMPARE(file.size(), size_t(824));
    QCOMPARE(i32At(file, 20), 20);
    QCOMPARE(i32At(file, slotAt(0)), 16);
    QCOMPARE(i32At(file, slotAt(1)), 18);
    QCOMPARE(i32At(file, slotAt(2)), 19);
}

void TestTableFile::compactWithoutMarksLeavesFileUnchanged()
{
    QTemporaryDir dir;
    const std::string path = seedTable(dir);
    RecordStore store;
    QVERIFY(store.OpenTable(path, ""));
    // With nothing marked, the purge rewrites nothing.
    QVERIFY(store.PurgeDeleted());
    COMPARE_BYTES(readBytes(QString::fromStdString(path)), expectedSeed());
}

void TestTableFile::compactAcrossChunks_data()
{
    // 4000 slots make three chunks of 1780, 1780 and 440 slots.
    // firstWritten: the first slot position that the compaction writes, -1 for none.
    QTest::addColumn<QList<int>>("marked");
    // firstWritten is always the first slot of the chunk that holds the first mark: a mark at 1779
    // gives 0, and one at 3560 gives 3560.
    QTest::addColumn<int>("firstWritten");
    QTest::newRow("chunks 2 and 3") << QList<int>{1800, 1801, 2500, 3559, 3560, 3999} << 1780;
    QTest::newRow("first slot") << QList<int>{0} << 0;
    QTest::newRow("last slot of chunk 1") << QList<int>{1779} << 0;
    QTest::newRow("first slot of chunk 3") << QList<int>{3560} << 3560;
    QTest::newRow("whole chunk 2") << [] { QList<int> l; for (int i = 1780; i < 3560; ++i) l << i; return l; }() << 1780;
    // With every slot dropped, no slot is written at all.
    QTest::newRow("every slot") << [] { QList<int> l; for (int i = 0; i < 4000; ++i) l << i; return l; }() << -1;
}

void TestTableFile::compactAcrossChunks()
{
    QFETCH(QList<int>, marked);
    QFETCH(int, firstWritten);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.edb"));
    std::string bytes = productTable(4000, 4001);
    // Each listed slot is marked by negating its id i+1.
    for (int i : marked)
        putI32(bytes, slotAt(i), -(i + 1));
    QVERIFY(writeBytes(path, bytes));

    std::string expected = bytes.substr(0, kDataStart);
    // The expectation keeps unmarked slots in their order and counts them. The header's next id
    // (4001) is left untouched.
    int kept = 0;
    for (int i = 0; i < 4000; ++i) {
        if (!marked.contains(i)) {
            expected += bytes.substr(slotAt(i), kRecordLength);
            ++kept;
        }
    }
    putI32(expected, 16, kept);

    RecordStore store;
    QVERIFY(store.OpenTable(path.toStdString(), ""));
    // The store is positioned before the purge; afterwards the test expects CurrentRecordIndex to
    // give 0.
    QVERIFY(store.GoToRecord(100));
    QVERIFY(store.PurgeDeleted());
    QCOMPARE(store.CurrentRecordIndex(), 0);
    const std::string file = readBytes(path);
    COMPARE_BYTES(file, expected); // order, ids and size; the slots before the first mark are as they were
    QCOMPARE(i32At(file, 20), 4001);
    QCOMPARE(store.RecordCount(), kept);

    // Ids of removed records are not given out again.
    QVERIFY(store.AddRecord({}));
    QCOMPARE(store.GetBookmark(), 4001);

    // The same compaction once more, watched: chunks before the first mark are not written.
    const QString again = dir.filePath(QStringLiteral("again.edb"));
    // A fresh copy is compacted through the lower-level calls, so their statistics can be read.
    QVERIFY(writeBytes(again, bytes));
    const int fd = ::open(again.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    TableLayout layout;
    // Fills the layout that CompactTable needs, so it must come first; 4000 is the slot count.
    QCOMPARE(CheckAndRepairTable(fd, layout), 0);
    CompactStats stats;
    QCOMPARE(CompactTable(fd, layout, 4000, &stats), 0);
    ::close(fd);
    // All three chunks are read whatever the marks. Dropped matches the number of marked slots.
    QCOMPARE(stats.chunksRead, int64_t(3));
    QCOMPARE(stats.dropped, int64_t(marked.size()));
    QCOMPARE(stats.firstSlotWritten, int64_t(firstWritten));
    COMPARE_BYTES(readBytes(again), expected);
}

// Values of every numeric kind stored into fields of every type: the bytes in the file and
// the value read back.
void TestTableFile::numberEncoding_data()
{
    // field is the 1-based index into everyTypeTable's fields.
    QTest::addColumn<int>("field");
    QTest::addColumn<FieldValue>("value");
    QTest::addColumn<std::string>("stored");

    auto row = [](const char* name, int field, FieldValue v, const char* bytes) {
        QTest::newRow(name) << field << v << hex(bytes);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 300 = 0x12C, so the low byte 0x2C is kept.
    row("Int 300 into Byte keeps the low byte", 1, FieldValue::intValue(300), "2c");
    row("Int -1 into Byte", 1, FieldValue::intValue(-1), "ff");
    // 255.9 is truncated toward zero, to 255.
    row("Double 255.9 into Byte", 1, FieldValue::doubleValue(255.9), "ff");
    // 70000 = 0x11170, so the low two bytes 0x1170 are stored little-endian.
    row("Int 70000 into Short", 2, FieldValue::intValue(70000), "7011");
    row("Short -2 into Short", 2, FieldValue::shortInt(-2), "feff");
    // 2^32 has all of its low 32 bits zero.
    row("Double 4294967296 into Int", 3, FieldValue::doubleValue(4294967296.0), "00000000");
    // Truncated toward zero: -3.9 gives -3 and 7.9 gives 7.
    row("Double -3.9 into Int", 3, FieldValue::doubleValue(-3.9), "fdffffff");
    row("Double 7.9 into Int", 3, FieldValue::doubleValue(7.9), "07000000");
    // 1e10 = 0x2540BE400; its low 32 bits, 0x540BE400, are stored.
    row("Float 1e10 into Int", 3, FieldValue::floatValue(1e10f), "00e40b54");
    row("Long into Int keeps the low bytes", 3, FieldValue::longValue(0x100000005LL), "05000000");
    row("Byte 200 into Int", 3, FieldValue::byte(200), "c8000000");
    // A Short of -2 is sign-extended, while a Byte of 200 is zero-extended.
    row("Short -2 into Int sign-extends", 3, FieldValue::shortInt(-2), "feffffff");
    row("Int -5 into Long", 4, FieldValue::intValue(-5), "fbffffffffffffff");
    // Both -1e300 and NaN give 0x8000000000000000, the smallest int64.
    row("Double -1e300 into Long", 4, FieldValue::doubleValue(-1e300), "0000000000000080");
    row("NaN into Long", 4, FieldValue::doubleValue(nan), "0000000000000080");
    // 12.3 rounds to the nearest float, 0x4144CCCD.
    row("Double 12.3 into Float rounds", 5, FieldValue::doubleValue(12.3), "cdcc4441");
    // 2^24+1 cannot be held by a float, so 2^24 (0x4B800000) is stored.
    row("Int 16777217 into Float", 5, FieldValue::intValue(16777217), "0000804b");
    // The float 0.1 widens exactly, giving 0x3FB99999A0000000 rather than the double 0.1.
    row("Float 0.1 into Double", 6, FieldValue::floatValue(0.1f), "000000a09999b93f");
    // 2^53+1 rounds to 2^53, 0x4340000000000000.
    row("Long 2^53+1 into Double", 6, FieldValue::longValue((1LL << 53) + 1), "0000000000004043");
    row("Bool true", 7, FieldValue::boolean(true), "01");
    row("Bool from a non-one value", 7, valueOf(ValueKind::Bool, 5, 0), "01");
    row("DateTime", 8, FieldValue::dateTime(42321.92928240741), "9275aebc3daae440");
    // -1e6 is stored unchanged as 0xC12E848000000000.
    row("DateTime out of range is stored as given", 8, FieldValue::dateTime(-1e6), "000000008084 2ec1");
    row("RoutineRef", 9, FieldValue::routineRef(0xDEADBEEF), "efbeadde");
}

void TestTableFile::numberEncoding()
{
    QFETCH(int, field);
    QFETCH(FieldValue, value);
    QFETCH(std::string, stored);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("types.edb"));
    QVERIFY(writeBytes(path, everyTypeTable()));
    RecordStore store;
    QVERIFY(store.OpenTable(path.toStdString(), ""));
    // Default values fill the fields before the chosen one and leave them zero.
    std::vector<FieldValue> values(static_cast<size_t>(field));
    values.back() = value;
    QVERIFY(store.AddRecord(values));
    QCOMPARE(store.LastErrorCode(), 0);

    const std::string file = readBytes(path);
    const size_t at = kEveryTypeDataStart + static_cast<size_t>(kEveryTypeOffsets[field - 1]);
    QCOMPARE(file.substr(at, static_cast<size_t>(kEveryTypeSizes[field - 1])), stored);

    // Every other byte of the slot stays zero, and the field reads back what was stored.
    std::string slot = file.substr(kEveryTypeDataStart);
    slot.replace(at - kEveryTypeDataStart, stored.size(), std::string(stored.size(), '\0'));
    // The id (1 here) is zeroed so that the comparison covers only the field bytes.
    putI32(slot, 0, 0);
    QCOMPARE(slot, std::string(52, '\0'));
    std::string slotBytes;
    // Reads the raw slot so that DecodeField can be compared with ReadField.
    QVERIFY(store.ReadSlots(1, 1, slotBytes));
    const FieldValue direct = store.ReadField(field);
    const FieldValue decoded = store.DecodeField(slotBytes.data(), field);
    QCOMPARE(int(direct.kind), int(decoded.kind));
    QCOMPARE(direct.integer, decoded.integer);
    // A bitwise comparison, so NaN results and signed zeros must match exactly.
    QCOMPARE(std::memcmp(&direct.real, &decoded.real, sizeof(double)), 0);
}

void TestTableFile::decodingStoredBytes_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<std::string>("stored");
    QTest::addColumn<FieldValue>("value");

    auto row = [](const char* name, int field, const char* bytes, FieldValue v) {
        QTest::newRow(name) << field << hex(bytes) << v;
    };
    row("Byte is unsigned", 1, "ff", FieldValue::byte(255));
    // 0x8000 read as signed gives -32768.
    row("Short is signed", 2, "00 80", FieldValue::shortInt(-32768));
    row("Int", 3, "feffffff", FieldValue::intValue(-2));
    // 0x8000000000000001 is the smallest int64 plus one.
    row("Long", 4, "0100000000000080", FieldValue::longValue(std::numeric_limits<int64_t>::min() + 1));
    row("Float", 5, "0000c841", FieldValue::floatValue(25.0f));
    row("Double", 6, "000000000000f03f", FieldValue::doubleValue(1.0));
    row("Bool from any non-zero byte", 7, "7f", FieldValue::boolean(true));
    row("Bool zero", 7, "00", FieldValue::boolean(false));
    row("DateTime below the range", 8, "0000000080842ec1", FieldValue::dateTime(-657434.0));
    row("DateTime above the range", 8, "00000000d0126341", FieldValue::dateTime(2958465.0));
    row("DateTime inside the range", 8, "9275aebc3daae440", FieldValue::dateTime(42321.92928240741));
    // All ones read as 4294967295, not as -1.
    row("RoutineRef is unsigned", 9, "ffffffff", FieldValue::routineRef(0xFFFFFFFFu));
    // The 8-byte text field is full and has no zero byte, so all 8 bytes are read.
    row("Text without zero byte", 10, "4142434445464748", FieldValue::text("ABCDEFGH"));
    // Bytes after the first zero are ignored.
    row("Text ends at its first zero", 10, "41420043", FieldValue::text("AB"));
}

void TestTableFile::decodingStoredBytes()
{
    QFETCH(int, field);
    QFETCH(std::string, stored);
    QFETCH(FieldValue, value);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("types.edb"));
    std::string bytes = everyTypeTable();
    // A one-record table: count 1, next id 2, and a slot with id 1 holding the stored bytes at the
    // field's offset.
    putI32(bytes, 16, 1);
    putI32(bytes, 20, 2);
    std::string slot(52, '\0');
    putI32(slot, 0, 1);
    slot.replace(static_cast<size_t>(kEveryTypeOffsets[field - 1]), stored.size(), stored);
    QVERIFY(writeBytes(path, bytes + slot));

    RecordStore store;
    QVERIFY(store.OpenTable(path.toStdString(), ""));
    const FieldValue read = store.ReadField(field);
    QCOMPARE(store.LastErrorCode(), 0);
    QCOMPARE(int(read.kind), int(value.kind));
    QCOMPARE(read.integer, value.integer);
    // QCOMPARE on doubles compares fuzzily, so an exact == check follows.
    QCOMPARE(read.real, value.real);
    QCOMPARE(read.bytes, value.bytes);
    QVERIFY(read.real == value.real);
}

QTEST_GUILESS_MAIN(TestTableFile)
#include "tst_tablefile.moc"
