// The file-call seam on a real file: a table replaces only the calls it fills in, an override
// ends with its scope and puts back the one it covered, and without one the system answers.
#include "FileCalls.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <string>

namespace {

int writes = 0;

ssize_t failingWrite(int, const void*, size_t)
{
    ++writes;
    errno = ENOSPC;
    return -1;
}

ssize_t shortWrite(int fd, const void* data, size_t n)
{
    ++writes;
    return ::write(fd, data, n > 1 ? n / 2 : n);
}

} // namespace

class TestFileCalls : public QObject {
    Q_OBJECT

private slots:
    void overridesNestAndEnd();
};

void TestFileCalls::overridesNestAndEnd()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath("f").toStdString();
    const int fd = filecalls::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    writes = 0;
    {
        const FileCalls full{.write = failingWrite};
        filecalls::Override outer(full);
        QCOMPARE(filecalls::write(fd, "abcd", 4), ssize_t(-1));
        QCOMPARE(errno, ENOSPC);
        {
            const FileCalls half{.write = shortWrite};
            filecalls::Override inner(half);
            QCOMPARE(filecalls::write(fd, "abcd", 4), ssize_t(2));
        }
        QCOMPARE(filecalls::write(fd, "abcd", 4), ssize_t(-1)); // the outer table is back
        // Calls the table leaves null reach the system while it is installed.
        QCOMPARE(filecalls::pwrite(fd, "xy", 2, 2), ssize_t(2));
        struct stat st{};
        QCOMPARE(filecalls::fstat(fd, &st), 0);
        QCOMPARE(st.st_size, off_t(4));
    }
    QCOMPARE(writes, 3);
    // No table: the system again, writing on where the half write stopped.
    QCOMPARE(filecalls::write(fd, "cd", 2), ssize_t(2));
    QCOMPARE(writes, 3);
    char buffer[8] = {};
    QCOMPARE(filecalls::pread(fd, buffer, sizeof buffer, 0), ssize_t(4));
    QCOMPARE(std::string(buffer, 4), std::string("abcd"));
    QCOMPARE(filecalls::close(fd), 0);
}

QTEST_GUILESS_MAIN(TestFileCalls)
#include "tst_filecalls.moc"
