// Shop archives: what the program packs lists and unpacks with the system's tar byte for byte, and
// reads back the same; archives carrying anything but a table and day files are refused whole.
#include "ArchiveBuilder.h"
#include "FileBytes.h"
#include "Gbk.h"
#include "Resources.h"
#include "ShopArchive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The table's name inside an archive. It is held as std::string so it can be joined with "shop/"
// and compared with ShopFile names.
const std::string kTable = kShopTableFileName;

// An entry holding the seed table's bytes. Most refused rows put it first, so the refusal must
// come from the bad entry that follows rather than from a missing table.
ArchiveEntrySpec table()
{
    return {kTable, ProductSeedFile()};
}

} // namespace

class TestShopArchive : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a name with whether it is a day file. A year divisible by 4 is leap, one
    // divisible by 100 is not, and one divisible by 400 is again, so 2000-02-29 passes and
    // 1900-02-29 fails. Month and day need two digits, the extension must be .jl, and neither a
    // folder, a prefix nor a sign is allowed.
    void dayFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("day");
        QTest::newRow("ordinary day") << "2016-05-01.jl" << true;
        QTest::newRow("leap day") << "2024-02-29.jl" << true;
        QTest::newRow("leap day of a 400th year") << "2000-02-29.jl" << true;
        QTest::newRow("no leap day in a 100th year") << "1900-02-29.jl" << false;
        QTest::newRow("no leap day") << "2023-02-29.jl" << false;
        QTest::newRow("day 31 of a 30-day month") << "2026-04-31.jl" << false;
        QTest::newRow("month 13") << "2026-13-01.jl" << false;
        QTest::newRow("day 0") << "2026-01-00.jl" << false;
        QTest::newRow("short day") << "2026-1-01.jl" << false;
        QTest::newRow("other extension") << "2026-01-01.txt" << false;
        QTest::newRow("in a folder") << "a/2026-01-01.jl" << false;
        QTest::newRow("hidden temporary") << ".2026-01-01.jl.7.tmp" << false;
        QTest::newRow("signs") << "+026-01-01.jl" << false;
    }
    // None of these names is the table's, so a name counts as a shop file exactly when it counts
    // as a day file.
    void dayFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, day);
        QCOMPARE(IsDayFileName(name.toStdString()), day);
        QCOMPARE(IsShopFileName(name.toStdString()), day);
    }

    // The system's tar lists the names and unpacks the same bytes; our reader gets them back too.
    void packedArchiveIsAPlainTar()
    {
        QTemporaryDir dir;
        const std::vector<ShopFile> files = {
            {kTable, ProductSeedFile()},
            {"2016-05-01.jl", gbk("零售客户qwerdesfd可乐qwerdesfd3qwerdesfd2qwerdesfd6 元qwerdesfd\r\n")},
            {"2016-05-02.jl", std::string()},
        };
        std::string problem;
        // The files are packed with a modification time of 1,700,000,000 seconds since the epoch,
        // and the unpack loop checks that tar gives every file that time. The empty day checks
        // that a zero-length entry survives.
        const std::string bytes = PackShopArchive(files, 1'700'000'000, problem);
        QVERIFY2(problem.empty(), problem.c_str());
        const QString path = dir.filePath(QStringLiteral("b.tar.gz"));
        QVERIFY(fixtures::writeBytes(path, bytes));

        QProcess list;
        // -t lists, -z gunzips and -f names the archive. The names come one per line in packing
        // order: the table, then the days as given.
        list.start(QStringLiteral("tar"), {QStringLiteral("-tzf"), path});
        QVERIFY(list.waitForFinished());
        QCOMPARE(list.exitCode(), 0);
        // SkipEmptyParts drops the empty piece after the final newline, so the list holds exactly
        // three names.
        QCOMPARE(QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({QString::fromStdString(kTable), QStringLiteral("2016-05-01.jl"),
                              QStringLiteral("2016-05-02.jl")}));

        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        QProcess unpack;
        // -C sends the unpacked files into out instead of the working directory.
        unpack.start(QStringLiteral("tar"), {QStringLiteral("-xzf"), path, QStringLiteral("-C"), out});
        QVERIFY(unpack.waitForFinished());
        QCOMPARE(unpack.exitCode(), 0);
        for (const ShopFile& file : files) {
            QCOMPARE(fixtures::readBytes(out + "/" + QString::fromStdString(file.name)), file.bytes);
            QCOMPARE(QFileInfo(out + "/" + QString::fromStdString(file.name)).lastModified().toSecsSinceEpoch(),
                     1'700'000'000);
        }

        // Our own reader must give back the same names and bytes in the same order, compared index
        // by index.
        const ShopArchiveContents back = UnpackShopArchive(path.toStdString());
        QVERIFY2(back.problem.empty(), gbkToUtf8(back.problem).c_str());
        QCOMPARE(back.files.size(), files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            QCOMPARE(back.files[i].name, files[i].name);
            QCOMPARE(back.files[i].bytes, files[i].bytes);
        }
    }

    // Archives a hand or another program made. `refusal` is the start of the message (UTF-8).
    void refusedArchives_data()
    {
        // Entries are built with writeArchive instead of PackShopArchive, so names, entry types
        // and links that the packer never writes can be made. filter picks gzip or no compression.
        QTest::addColumn<std::vector<ArchiveEntrySpec>>("entries");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("refusal");
        // Every entry the program would not write is expected to give a refusal starting with this
        // same message.
        const QString foreign = QStringLiteral("备份文件中有不属于本程序数据的内容");
        const int gz = ARCHIVE_FILTER_GZIP;
        // A day entry under any name, holding the one byte "x".
        const auto day = [](std::string name) { return ArchiveEntrySpec{std::move(name), "x"}; };
        QTest::newRow("parent folder") << std::vector{table(), day("../2016-05-01.jl")} << gz << foreign;
        QTest::newRow("absolute path") << std::vector{table(), day("/tmp/2016-05-01.jl")} << gz << foreign;
        QTest::newRow("table in a folder") << std::vector{ArchiveEntrySpec{"shop/" + kTable, ProductSeedFile()}} << gz
                                           << foreign;
        QTest::newRow("dot slash") << std::vector{table(), day("./2016-05-01.jl")} << gz << foreign;
        QTest::newRow("unknown file") << std::vector{table(), day("orvanto.ini")} << gz << foreign;
        // The bytes 0xff and 0xfe never occur in UTF-8, so this name cannot be decoded.
        QTest::newRow("name not in UTF-8") << std::vector{table(), day("\xff\xfe\x80.jl")} << gz << foreign;
        QTest::newRow("empty name") << std::vector{table(), day("")} << gz << foreign;
        QTest::newRow("not a date") << std::vector{table(), day("2016-02-30.jl")} << gz << foreign;
        // A link entry carries no bytes, and its target is the fourth field. It is refused for its
        // type, not for where it points.
        QTest::newRow("symbolic link as a day")
            << std::vector{table(), ArchiveEntrySpec{"2016-05-01.jl", {}, AE_IFLNK, "/etc/passwd"}} << gz << foreign;
        QTest::newRow("symbolic link as the table")
            << std::vector{ArchiveEntrySpec{kTable, {}, AE_IFLNK, "/etc/passwd"}} << gz << foreign;
        // The fifth field set to true turns the entry into a hard link to the table's name.
        QTest::newRow("hard link as a day")
            << std::vector{table(), ArchiveEntrySpec{"2016-05-01.jl", {}, AE_IFREG, kTable, true}} << gz << foreign;
        QTest::newRow("folder as a day") << std::vector{table(), ArchiveEntrySpec{"2016-05-01.jl", {}, AE_IFDIR}} << gz
                                         << foreign;
        QTest::newRow("device as a day") << std::vector{table(), ArchiveEntrySpec{"2016-05-01.jl", {}, AE_IFCHR}} << gz
                                         << foreign;
        QTest::newRow("fifo as a day") << std::vector{table(), ArchiveEntrySpec{"2016-05-01.jl", {}, AE_IFIFO}} << gz
                                       << foreign;
        QTest::newRow("day twice") << std::vector{table(), day("2016-05-01.jl"), day("2016-05-01.jl")} << gz << foreign;
        QTest::newRow("table twice") << std::vector{table(), table()} << gz << foreign;
        // An archive without a table gets a different message from one holding a foreign entry.
        QTest::newRow("no table") << std::vector{day("2016-05-01.jl")} << gz
                                  << QStringLiteral("备份文件中没有商品数据库");
        QTest::newRow("empty archive") << std::vector<ArchiveEntrySpec>{} << gz
                                       << QStringLiteral("备份文件中没有商品数据库");
        // A plain tar without gzip counts as damaged, not as foreign.
        QTest::newRow("tar without gzip") << std::vector{table()} << int(ARCHIVE_FILTER_NONE)
                                          << QStringLiteral("备份文件已损坏");
    }
    void refusedArchives()
    {
        QFETCH(std::vector<ArchiveEntrySpec>, entries);
        QFETCH(int, filter);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.tar.gz"));
        // Writing must succeed; only the reading is expected to refuse.
        QVERIFY(writeArchive(path, entries, filter));
        const ShopArchiveContents contents = UnpackShopArchive(path.toStdString());
        // The refusal is whole: files stays empty even when a good table entry came before the bad
        // one.
        QVERIFY(contents.files.empty());
        // The problem comes back in GBK and is converted to UTF-8 before its start is compared.
        QVERIFY2(QString::fromStdString(gbkToUtf8(contents.problem)).startsWith(refusal),
                 gbkToUtf8(contents.problem).c_str());
    }

    // Bytes that are no archive, or an archive cut short: refused as damaged, never half read.
    void damagedFiles_data()
    {
        QTest::addColumn<int>("cut"); // bytes cut off the end of a good archive; 0: not an archive at all
        QTest::addColumn<int>("flip"); // a byte from the end, changed
        // cut -2 halves the bytes, -3 appends "junk", and a positive cut removes that many bytes
        // from the end. flip counts its byte from the end.
        QTest::newRow("not an archive") << 0 << 0;
        QTest::newRow("cut in half") << -2 << 0;
        // The last 8 bytes of a gzip stream are a CRC-32 followed by the 4-byte uncompressed size.
        // Cutting 4 removes the size, so the data inflates but the end check fails.
        QTest::newRow("cut in the gzip trailer") << 4 << 0;
        // The 6th byte from the end lies inside the trailer's CRC-32 (bytes 8 to 5 from the end).
        // The data still inflates, but its checksum no longer matches.
        QTest::newRow("checksum changed") << -1 << 6;
        QTest::newRow("junk after the archive") << -3 << 0;
    }
    void damagedFiles()
    {
        QFETCH(int, cut);
        QFETCH(int, flip);
        QTemporaryDir dir;
        std::string problem;
        std::string bytes = PackShopArchive({{kTable, ProductSeedFile()}, {"2016-05-01.jl", std::string(5000, 'a')}},
                                            0, problem);
        if (cut == 0)
            bytes = "this is no archive at all, only text\n";
        else if (cut == -2)
            bytes.resize(bytes.size() / 2);
        else if (cut == -3)
            bytes += "junk";
        else if (cut > 0)
            bytes.resize(bytes.size() - size_t(cut));
        // XOR with 0x01 flips the lowest bit, so the byte always differs from before.
        if (flip > 0)
            bytes[bytes.size() - size_t(flip)] ^= 0x01;
        const QString path = dir.filePath(QStringLiteral("b.tar.gz"));
        QVERIFY(fixtures::writeBytes(path, bytes));
        const ShopArchiveContents contents = UnpackShopArchive(path.toStdString());
        // Nothing may be returned, even when the table could be read before the damage.
        QVERIFY(contents.files.empty());
        QVERIFY2(QString::fromStdString(gbkToUtf8(contents.problem)).startsWith(QStringLiteral("备份文件已损坏")),
                 gbkToUtf8(contents.problem).c_str());
    }
};

QTEST_GUILESS_MAIN(TestShopArchive)
#include "tst_shoparchive.moc"
