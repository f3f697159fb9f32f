// Append = read the old day, write old + CR LF + line to a temporary file beside it, make it
// durable, rename it over the day file. Readers therefore only ever see a whole old or a whole
// new file, and a failed step leaves the old one untouched.
#include "SalesDayFile.h"

#include "Conversions.h"
#include "FileCalls.h"
#include "SaleIntent.h"

#include <QDir>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string LineBreak = "\r\n";

std::string twoDigits(int component)
{
    return component < 10 ? "0" + IntegerToText(component) : IntegerToText(component);
}

enum class OldDay { Missing, Read, Unreadable };

OldDay readWhole(const std::string& path, std::string& bytes, mode_t* mode = nullptr)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    int fd = filecalls::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? OldDay::Missing : OldDay::Unreadable;
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return OldDay::Unreadable;
    }
    if (mode)
        *mode = info.st_mode & 07777;
    char buffer[65536];
    for (;;) {
        ssize_t n = filecalls::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return OldDay::Unreadable;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return OldDay::Read;
}

bool writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = filecalls::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Serialises appends of every running copy that shares this directory. A directory lock,
// not a lock on the day file, because the day file is replaced by rename on every append.
class DirectoryLock {
public:
    explicit DirectoryLock(const std::string& directory)
        : fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd_ >= 0) {
            // Best effort: where the file system has no flock, the rename still keeps the
            // file whole; only two copies appending in the same instant could then race.
            int r;
            while ((r = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
            }
            held_ = r == 0;
        }
    }
    ~DirectoryLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // releases the lock
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    int fd() const { return fd_; }
    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

// ".2016-05-01.jl.<pid>.tmp", the temporary name an append writes before its rename.
bool isTemporaryDay(const std::string& name)
{
    const size_t day = name.find(".jl.");
    return name[0] == '.' && day != std::string::npos && name.ends_with(".tmp") && day + 4 < name.size() - 4
        && name.find_first_not_of("0123456789", day + 4) == name.size() - 4;
}

// Temporary files exist only while their append holds the directory lock; whoever holds it
// now finds only what killed appends left behind.
void removeLeftovers(const std::string& directory)
{
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (isTemporaryDay(name))
            ::unlink((directory + "/" + name).c_str());
    }
    ::closedir(dir);
}

} // namespace

std::string ClockText(const LocalDateTime& t, ClockKind kind)
{
    const std::string date = IntegerToText(t.year) + "-" + twoDigits(t.month) + "-" + twoDigits(t.day);
    const std::string hourMinute = twoDigits(t.hour) + ":" + twoDigits(t.minute);
    switch (kind) {
    case ClockKind::Minute:
        return hourMinute;
    case ClockKind::Date:
        return date;
    case ClockKind::DateAndSecond:
        return date + " " + hourMinute + ":" + twoDigits(t.second);
    case ClockKind::DateAndMinute:
        break;
    }
    return date + " " + hourMinute;
}

std::string ClockText(const Clock& clock, ClockKind kind)
{
    return ClockText(clock.now(), kind);
}

SalesDayFile::SalesDayFile(std::string runDirectory, const Clock& clock)
    : runDirectory_(std::move(runDirectory)), clock_(clock)
{
}

namespace {
constexpr std::string_view kDayFileEnd = ".jl";
}

std::string DayFileNameOf(const std::string& day)
{
    return day + std::string(kDayFileEnd);
}

std::string DayOfFileName(const std::string& fileName)
{
    return fileName.ends_with(kDayFileEnd) ? fileName.substr(0, fileName.size() - kDayFileEnd.size()) : fileName;
}

std::string SalesDayFile::DayFileName() const
{
    return DayFileNameOf(ClockText(clock_, ClockKind::Date));
}

bool SalesDayFile::AppendSalesLine(const std::string& customer, const std::string& product,
                                   const std::string& unitPrice, const std::string& quantity,
                                   const std::string& amount, SaleIntent* intent)
{
    // One reading of the clock for the whole append.
    return AppendSalesLineTo(runDirectory_, DayFileName(), customer, product, unitPrice, quantity, amount, intent);
}

bool AppendSalesLineTo(const std::string& runDirectory, const std::string& name,
                       const std::string& customer, const std::string& product, const std::string& unitPrice,
                       const std::string& quantity, const std::string& amount, SaleIntent* intent)
{
    const std::string path = runDirectory + "/" + name;
    std::string line;
    for (const std::string* field : {&customer, &product, &unitPrice, &quantity, &amount})
        line += *field + std::string(FieldMark);
    line += LineBreak;

    DirectoryLock lock(runDirectory);
    if (lock.held()) {
        removeLeftovers(runDirectory);
        DecideInterruptedSales(runDirectory);
    }

    std::string old;
    mode_t mode = 0;
    const OldDay day = readWhole(path, old, &mode);
    if (day == OldDay::Unreadable)
        return false;
    // Text ends at a zero byte when read back; writing only that text would drop the rest.
    if (old.find('\0') != std::string::npos)
        return false;
    const bool existed = day == OldDay::Read;
    const std::string content = existed ? BytesToText(old) + LineBreak + TextToBytes(line) : TextToBytes(line);
    if (intent && !intent->write(name, existed ? int64_t(old.size()) : -1))
        return false;

    // Hidden and not ending in ".jl": never listed as a day, even when a crash leaves it behind.
    const std::string temporary = runDirectory + "/." + name + "." + std::to_string(::getpid()) + ".tmp";
    int fd = filecalls::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (intent)
            intent->remove();
        return false;
    }
    bool stored = (!existed || ::fchmod(fd, mode) == 0) && writeAll(fd, content) && filecalls::fsync(fd) == 0;
    stored = (::close(fd) == 0) && stored;
    stored = stored && filecalls::rename(temporary.c_str(), path.c_str()) == 0;
    if (!stored) {
        ::unlink(temporary.c_str());
        if (intent)
            intent->remove();
        return false;
    }
    if (intent) {
        saleSteps::reach(saleSteps::DayRenamed);
        intent->markLineStored();
    }
    // The new content is in place and visible; a failing directory sync cannot undo that, and
    // reporting failure now would only invite the user to record the same sale twice.
    if (lock.fd() >= 0)
        filecalls::fsync(lock.fd());
    return true;
}

bool DeleteSalesDay(const std::string& runDirectory, const std::string& name)
{
    DirectoryLock lock(runDirectory);
    if (lock.held())
        DecideInterruptedSales(runDirectory); // while the day still shows whether their lines got in
    const std::string path = runDirectory + "/" + name;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return false;
    if (lock.fd() >= 0)
        ::fsync(lock.fd()); // the removal survives a power cut
    return true;
}

void LockAndDecideInterruptedSales(const std::string& runDirectory)
{
    DirectoryLock lock(runDirectory);
    if (lock.held())
        DecideInterruptedSales(runDirectory);
}

void WhileDayFilesLocked(const std::string& runDirectory, const std::function<void()>& work)
{
    DirectoryLock lock(runDirectory);
    work();
}

std::vector<std::string> ListSalesDayFiles(const std::string& runDirectory)
{
    std::vector<std::string> days;
    const QStringList names = QDir(QString::fromStdString(runDirectory))
                                  .entryList({QStringLiteral("*.jl")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        struct stat info{};
        const std::string day = name.toStdString();
        if (::stat((runDirectory + "/" + day).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            days.push_back(day);
    }
    return days;
}

std::vector<std::vector<std::string>> ReadSalesDay(const std::string& path)
{
    std::vector<std::vector<std::string>> lines;
    std::string bytes;
    if (readWhole(path, bytes) != OldDay::Read)
        return lines;
    for (const std::string& line : SplitText(BytesToText(bytes), LineBreak)) {
        std::vector<std::string> pieces = SplitText(line, std::string(FieldMark));
        if (!pieces.empty())
            lines.push_back(std::move(pieces));
    }
    return lines;
}
