// Day files byte for byte, the append's refusals and fault behaviour, and concurrent appends.
#include "FakeClock.h"
#include "FileCalls.h"
#include "Gbk.h"
#include "SalesDayFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Lines = std::vector<std::vector<std::string>>;
// Registers both types with the meta-type system so that QTest data columns can hold them.
Q_DECLARE_METATYPE(LocalDateTime)
Q_DECLARE_METATYPE(Lines)

namespace {

// Converts a UTF-8 literal to GBK bytes, the form in which the expected day-file bytes are
// compared.
QByteArray g(const char* utf8)
{
    return QByteArray::fromStdString(gbk(utf8));
}

// A well-formed sales line as the outbound window writes it.
QByteArray line(const QByteArray& customer, const QByteArray& quantity, const QByteArray& amount)
{
    QByteArray out;
    for (const QByteArray& field : {customer, g("测试商品 - K001"), g("25 元"), quantity, amount})
        out += field + "qwerdesfd";
    return out + "\r\n";
}

// Appends with the product and price fields fixed, so each test varies only the customer, quantity
// and amount. It returns what AppendSalesLine reports.
bool append(SalesDayFile& day, const QByteArray& customer, const QByteArray& quantity, const QByteArray& amount)
{
    return day.AppendSalesLine(customer.toStdString(), gbk("测试商品 - K001"), gbk("25 元"),
                               quantity.toStdString(), amount.toStdString());
}

} // namespace

class TestSalesDayFile : public QObject {
    Q_OBJECT

private:
    // One temporary directory serves every test function; init empties it before each one.
    QTemporaryDir dir_;
    // The default fake clock falls on 2016-05-01, which is why every day path here is
    // 2016-05-01.jl.
    FakeClock clock_;

    QString dayPath() const { return dir_.filePath(QStringLiteral("2016-05-01.jl")); }
    // Gives an empty array when the file cannot be opened, so a missing day compares equal to an
    // empty one.
    QByteArray dayBytes() const
    {
        QFile file(dayPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeDay(const QByteArray& bytes)
    {
        QFile file(dayPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // Lists hidden files and directories too, so that a temporary file left by a failed append
    // shows up in the checks.
    QStringList leftovers() const
    {
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    }

private slots:
    // Runs before each test function and removes every file and directory, so no test sees
    // another's day file or leftovers.
    void init()
    {
        QVERIFY(dir_.isValid());
        for (const QString& name : leftovers()) {
            const QString path = dir_.filePath(name);
            QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
        }
    }

    // Kind 0 is date and minutes, 1 is time of day, 2 is the date alone and 3 adds seconds. Any
    // other value, negative included, formats as kind 0. Month, day and time parts are zero-padded
    // to two digits, but the year is printed as it is, so 999 stays three digits.
    void clockText_data()
    {
        QTest::addColumn<LocalDateTime>("time");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("expected");
        const LocalDateTime morning{2016, 5, 1, 9, 7, 3};
        const LocalDateTime evening{2023, 12, 31, 23, 59, 58};
        QTest::newRow("kind 0") << morning << 0 << QByteArray("2016-05-01 09:07");
        QTest::newRow("kind 1") << morning << 1 << QByteArray("09:07");
        QTest::newRow("kind 2, padded month and day") << morning << 2 << QByteArray("2016-05-01");
        QTest::newRow("kind 3") << morning << 3 << QByteArray("2016-05-01 09:07:03");
        QTest::newRow("unknown kind reads as 0") << morning << 9 << QByteArray("2016-05-01 09:07");
        QTest::newRow("negative kind reads as 0") << morning << -1 << QByteArray("2016-05-01 09:07");
        QTest::newRow("two-digit parts") << evening << 3 << QByteArray("2023-12-31 23:59:58");
        QTest::newRow("midnight") << LocalDateTime{2024, 1, 2, 0, 0, 0} << 3 << QByteArray("2024-01-02 00:00:00");
        QTest::newRow("short year keeps its digits") << LocalDateTime{999, 10, 10, 10, 10, 10} << 2 << QByteArray("999-10-10");
    }
    void clockText()
    {
        QFETCH(LocalDateTime, time);
        QFETCH(int, kind);
        QFETCH(QByteArray, expected);
        FakeClock clock;
        clock.time = time;
        // The int is cast straight to ClockKind so that the out-of-range values 9 and -1 reach
        // ClockText unchanged.
        QCOMPARE(QByteArray::fromStdString(ClockText(clock, static_cast<ClockKind>(kind))), expected);
    }

    void dayFileNameFollowsTheClock()
    {
        SalesDayFile day(dir_.path().toStdString(), clock_);
        QCOMPARE(QByteArray::fromStdString(day.DayFileName()), QByteArray("2016-05-01.jl"));
        QVERIFY(append(day, g("零售客户"), "1", g("25 元")));
        QVERIFY(QFile::exists(dayPath()));
    }

    // Existing content (or none) before one append of "零售客户", 3, 75 元, and the bytes after it.
    void appendLayout_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray second = line(g("零售客户"), "3", g("75 元"));
        const QByteArray first = line(g("零售客户"), "1", g("25 元"));
        // The rows show the rule: when the file exists, even with zero bytes or without a final
        // line break, CRLF goes before the new line. When it does not exist, the line is written
        // alone. After a sale that ends in CRLF, this leaves one empty line between sales.
        QTest::newRow("first sale of the day") << false << QByteArray() << second;
        QTest::newRow("second sale: one empty line between") << true << first << first + "\r\n" + second;
        QTest::newRow("0-byte file") << true << QByteArray() << "\r\n" + second;
        QTest::newRow("hand-edited, no final line break")
            << true << QByteArray("abcqwerdesfd") << "abcqwerdesfd\r\n" + second;
    }
    void appendLayout()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        if (exists)
            writeDay(before);
        SalesDayFile day(dir_.path().toStdString(), clock_);
        QVERIFY(append(day, g("零售客户"), "3", g("75 元")));
        QCOMPARE(dayBytes(), after);
        // Only the day file remains afterwards, so no temporary file outlives a successful append.
        QCOMPARE(leftovers(), QStringList{QStringLiteral("2016-05-01.jl")});
    }

    // Empty customer and quantity fields are still written between their field marks. Reading the
    // line back yields empty strings at the same positions, so later fields keep their indexes.
    void emptyFieldsStayInPlace()
    {
        SalesDayFile day(dir_.path().toStdString(), clock_);
        QVERIFY(append(day, QByteArray(), QByteArray(), g("0 元")));
        QCOMPARE(dayBytes(), "qwerdesfd" + g("测试商品 - K001") + "qwerdesfd" + g("25 元") + "qwerdesfdqwerdesfd"
                                 + g("0 元") + "qwerdesfd\r\n");
        const Lines lines = ReadSalesDay(dayPath().toStdString());
        QCOMPARE(lines.size(), size_t(1));
        QCOMPARE(lines[0], (std::vector<std::string>{"", gbk("测试商品 - K001"), gbk("25 元"), "", gbk("0 元")}));
    }

    // The rows show how reading works. Text is split at CRLF and empty lines are dropped. Each
    // line is split at the field mark and the empty piece after the last mark is dropped. A mark
    // inside a field therefore adds a field (six pieces), a line without a final break is still
    // read, and a NUL byte ends the text.
    void readSalesDay_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Lines>("expected");
        const std::vector<std::string> sale1{gbk("零售客户"), gbk("测试商品 - K001"), gbk("25 元"), "1", gbk("25 元")};
        const std::vector<std::string> sale2{gbk("零售客户"), gbk("测试商品 - K001"), gbk("25 元"), "3", gbk("75 元")};
        const QByteArray first = line(g("零售客户"), "1", g("25 元"));
        const QByteArray second = line(g("零售客户"), "3", g("75 元"));
        QTest::newRow("two sales") << first + "\r\n" + second << Lines{sale1, sale2};
        QTest::newRow("empty first line skipped") << "\r\n" + first << Lines{sale1};
        QTest::newRow("0-byte file") << QByteArray() << Lines{};
        QTest::newRow("field mark inside the customer")
            << line(g("张qwerdesfd三"), "1", g("25 元"))
            << Lines{{gbk("张"), gbk("三"), gbk("测试商品 - K001"), gbk("25 元"), "1", gbk("25 元")}};
        QTest::newRow("three pieces") << QByteArray("aqwerdesfdbqwerdesfdc\r\n") << Lines{{"a", "b", "c"}};
        QTest::newRow("last line without line break") << first + "\r\nxqwerdesfdy" << Lines{sale1, {"x", "y"}};
        QTest::newRow("zero byte ends the text") << first + QByteArray(1, '\0') + second << Lines{sale1};
    }
    void readSalesDay()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Lines, expected);
        writeDay(bytes);
        QCOMPARE(ReadSalesDay(dayPath().toStdString()), expected);
    }

    // Neither a missing file nor a directory under the day's name is an error; both read as no
    // sales.
    void readingWhatIsNoDayGivesNothing()
    {
        QCOMPARE(ReadSalesDay(dayPath().toStdString()), Lines{});
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("2016-05-01.jl")));
        QCOMPARE(ReadSalesDay(dayPath().toStdString()), Lines{});
    }

    // The earlier sales must survive every refused or failed append, byte for byte.
    void refusedAppendKeepsTheDay_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("fault");
        const QByteArray first = line(g("零售客户"), "1", g("25 元"));
        QTest::newRow("zero byte in the day") << first + QByteArray(1, '\0') + "tail" << QString();
        QTest::newRow("read fails (EIO)") << first << QStringLiteral("read");
        QTest::newRow("disk full while writing (ENOSPC)") << first << QStringLiteral("write");
        QTest::newRow("short write, then ENOSPC") << first << QStringLiteral("short write");
        QTest::newRow("fsync fails (EIO)") << first << QStringLiteral("fsync");
        QTest::newRow("rename fails") << first << QStringLiteral("rename");
        QTest::newRow("temporary file cannot be created") << first << QStringLiteral("create");
    }
    // Each data row replaces one system call through FileCalls. The append must report failure,
    // the earlier bytes must stay as they were, and no temporary file may be left behind.
    void refusedAppendKeepsTheDay()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, fault);
        writeDay(before);
        // The lambdas capture nothing, so the short-write call count lives in a static that is
        // reset for each data row.
        static int writes;
        writes = 0;
        FileCalls calls;
        if (fault == QLatin1String("read"))
            calls.read = [](int, void*, size_t) -> ssize_t { errno = EIO; return -1; };
        if (fault == QLatin1String("write"))
            calls.write = [](int, const void*, size_t) -> ssize_t { errno = ENOSPC; return -1; };
        if (fault == QLatin1String("short write")) {
            // The first write stores half of what was asked, and every later write fails with
            // ENOSPC. An append that carries on after a short write therefore meets the failure.
            calls.write = [](int fd, const void* data, size_t size) -> ssize_t {
                if (++writes > 1) {
                    errno = ENOSPC;
                    return -1;
                }
                return ::write(fd, data, size / 2);
            };
        }
        if (fault == QLatin1String("fsync"))
            calls.fsync = [](int) { errno = EIO; return -1; };
        if (fault == QLatin1String("rename"))
            calls.rename = [](const char*, const char*) { errno = EXDEV; return -1; };
        if (fault == QLatin1String("create")) {
            // Only opens that create a file fail, so the existing day can still be opened for
            // reading and the failure falls on the new temporary file.
            calls.open = [](const char* path, int flags, mode_t mode) {
                if (flags & O_CREAT) {
                    errno = ENOSPC;
                    return -1;
                }
                return ::open(path, flags, mode);
            };
        }
        SalesDayFile day(dir_.path().toStdString(), clock_);
        {
            // The override holds only inside this block, so dayBytes and leftovers below use the
            // real calls.
            const filecalls::Override injected(calls);
            QVERIFY(!append(day, g("零售客户"), "3", g("75 元")));
        }
        QCOMPARE(dayBytes(), before);
        QCOMPARE(leftovers(), QStringList{QStringLiteral("2016-05-01.jl")}); // no temporary file left
    }

    // A directory under the day's name makes the append fail, and the directory is left in place.
    void directoryInPlaceOfTheDayIsRefused()
    {
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("2016-05-01.jl")));
        SalesDayFile day(dir_.path().toStdString(), clock_);
        QVERIFY(!append(day, g("零售客户"), "1", g("25 元")));
        QVERIFY(QFileInfo(dayPath()).isDir());
    }

    void missingRunDirectoryIsRefused()
    {
        SalesDayFile day(dir_.filePath(QStringLiteral("gone")).toStdString(), clock_);
        QVERIFY(!append(day, g("零售客户"), "1", g("25 元")));
    }

    // The day file is replaced through a rename, as the rename fault above shows. Mode 0640 must
    // therefore carry over to the file that takes the old one's place.
    void replacedFileKeepsItsPermissions()
    {
        writeDay(line(g("零售客户"), "1", g("25 元")));
        QCOMPARE(::chmod(QFile::encodeName(dayPath()).constData(), 0640), 0);
        SalesDayFile day(dir_.path().toStdString(), clock_);
        QVERIFY(append(day, g("零售客户"), "3", g("75 元")));
        struct stat info{};
        QCOMPARE(::stat(QFile::encodeName(dayPath()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
    }

    // Several running copies selling at the same moment: every sale must land in the file.
    void concurrentAppendsLoseNothing()
    {
        constexpr int Copies = 4;
        constexpr int SalesEach = 25;
        std::vector<pid_t> children;
        for (int c = 0; c < Copies; ++c) {
            // Each child process appends 25 lines with its copy number as the customer. The parent
            // then checks that all 100 lines are there and that each customer appears exactly 25
            // times, so no append overwrote another's.
            pid_t pid = ::fork();
            QVERIFY(pid >= 0);
            if (pid == 0) {
                SalesDayFile day(dir_.path().toStdString(), clock_);
                bool all = true;
                for (int i = 0; i < SalesEach; ++i)
                    all = append(day, QByteArray::number(c), QByteArray::number(i), "1") && all;
                ::_exit(all ? 0 : 1);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            // Exit status 1 means at least one of that child's appends returned false.
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const Lines lines = ReadSalesDay(dayPath().toStdString());
        QCOMPARE(lines.size(), size_t(Copies * SalesEach));
        for (int c = 0; c < Copies; ++c) {
            int count = 0;
            for (const auto& pieces : lines)
                count += pieces[0] == std::to_string(c);
            QCOMPARE(count, SalesEach);
        }
    }
};

QTEST_GUILESS_MAIN(TestSalesDayFile)
#include "tst_salesdayfile.moc"
