// Intent files: the first byte is the state (P: day not yet known to hold the line, L: line
// stored and stock not yet written, W: stock write under way, S: stock written). W is synced
// before the stock write together with the stock read under the hold, so only a death between W
// and S leaves it open whether the write happened; that alone is decided by comparing stocks. Whoever changes or removes an intent holds its
// flock and has checked the file is still linked, so two settlers never apply one sale twice.
#include "SaleIntent.h"

#include "Conversions.h"
#include "FieldValue.h"
#include "FileCalls.h"
#include "ProductField.h"
#include "RecordStore.h"
#include "SalesDayFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace saleSteps {
void (*reached)(int step) = nullptr;
}

namespace {

constexpr char Pending = 'P';
constexpr char LineStored = 'L';
constexpr char Writing = 'W';
constexpr char StockWritten = 'S';

bool isIntentName(const std::string& name)
{
    return name.starts_with(".sale-") && name.ends_with(".intent");
}

std::vector<std::string> intentPaths(const std::string& directory)
{
    std::vector<std::string> paths;
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return paths;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (isIntentName(name))
            paths.push_back(directory + "/" + name);
    }
    ::closedir(dir);
    return paths;
}

struct Intent {
    char state = 0;
    int64_t bookmark = 0;
    int64_t delta = 0;
    std::string day;
    int64_t sizeBefore = -1;
    double stockBefore = 0;
};

std::string encode(char state, int64_t bookmark, int64_t delta, const std::string& day, int64_t sizeBefore,
                   double stockBefore)
{
    char stock[64];
    std::snprintf(stock, sizeof stock, "%.17g", stockBefore);
    return std::string(1, state) + "\n" + std::to_string(bookmark) + "\n" + std::to_string(delta) + "\n" + day
        + "\n" + std::to_string(sizeBefore) + "\n" + stock + "\nend\n";
}

// False for a file cut short: its owner died while writing it, before the day was touched.
bool decode(const std::string& bytes, Intent& out)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t end; (end = bytes.find('\n', from)) != std::string::npos; from = end + 1)
        parts.push_back(bytes.substr(from, end - from));
    if (parts.size() != 7 || parts[6] != "end" || parts[0].size() != 1)
        return false;
    out.state = parts[0][0];
    if (out.state != Pending && out.state != LineStored && out.state != Writing && out.state != StockWritten)
        return false;
    char* end = nullptr;
    out.bookmark = std::strtoll(parts[1].c_str(), &end, 10);
    out.delta = std::strtoll(parts[2].c_str(), &end, 10);
    out.day = parts[3];
    out.sizeBefore = std::strtoll(parts[4].c_str(), &end, 10);
    out.stockBefore = std::strtod(parts[5].c_str(), &end);
    return !out.day.empty() && out.day.find('/') == std::string::npos;
}

// One write of the whole content (a kill cannot cut a single small write), then the length, then
// a sync: the settler reading it sees the old content or the new one.
bool rewrite(int fd, const std::string& bytes)
{
    return ::pwrite(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size())
        && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fdatasync(fd) == 0;
}

// A look without the lock; enough for the bookmark and the state, which settling reads again.
bool readIntent(const std::string& path, Intent& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[1024];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    ::close(fd);
    return n > 0 && decode(std::string(buffer, size_t(n)), out);
}

// An intent whose owner is gone, locked by us until close. Invalid when the owner (or another
// settler) holds it, or when it was removed since it was listed.
class OrphanIntent {
public:
    explicit OrphanIntent(const std::string& path) : path_(path)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0)
            return;
        struct stat info{};
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)
            || info.st_nlink == 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        char buffer[512];
        ssize_t n;
        while ((n = ::pread(fd_, buffer, sizeof buffer, off_t(bytes_.size()))) > 0 && bytes_.size() < 4096)
            bytes_.append(buffer, size_t(n));
        complete_ = n == 0 && decode(bytes_, intent_);
    }
    ~OrphanIntent()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OrphanIntent(const OrphanIntent&) = delete;
    OrphanIntent& operator=(const OrphanIntent&) = delete;

    bool locked() const { return fd_ >= 0; }
    bool complete() const { return complete_; }
    const Intent& intent() const { return intent_; }

    bool mark(char state)
    {
        return ::pwrite(fd_, &state, 1, 0) == 1 && ::fdatasync(fd_) == 0;
    }
    // Records the stock this settler read under the hold: the one its own write replaces.
    bool markWriting(double stock)
    {
        const Intent& i = intent_;
        return rewrite(fd_, encode(Writing, i.bookmark, i.delta, i.day, i.sizeBefore, stock));
    }
    void remove() { ::unlink(path_.c_str()); } // while still locked: nobody can take it meanwhile

private:
    std::string path_;
    int fd_ = -1;
    std::string bytes_;
    Intent intent_;
    bool complete_ = false;
};

std::atomic<int> intentCounter{0};

} // namespace

SaleIntent::SaleIntent(std::string runDirectory, int64_t bookmark, int64_t delta, double stockBefore)
    : runDirectory_(std::move(runDirectory)), bookmark_(bookmark), delta_(delta), stockBefore_(stockBefore)
{
}

SaleIntent::~SaleIntent()
{
    abandon();
}

bool SaleIntent::write(const std::string& dayName, int64_t sizeBefore)
{
    path_ = runDirectory_ + "/.sale-" + std::to_string(::getpid()) + "-" + std::to_string(++intentCounter) + ".intent";
    fd_ = filecalls::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return false;
    // Settlers that list it before the lock is taken find it cut short or pending, and leave
    // it: a pending intent is only decided under the directory lock, which we hold.
    int r;
    while ((r = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    dayName_ = dayName;
    sizeBefore_ = sizeBefore;
    const std::string bytes = encode(Pending, bookmark_, delta_, dayName, sizeBefore, stockBefore_);
    size_t done = 0;
    bool stored = r == 0;
    while (stored && done < bytes.size()) {
        const ssize_t n = filecalls::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        stored = n > 0;
        done += stored ? size_t(n) : 0;
    }
    stored = stored && filecalls::fsync(fd_) == 0;
    if (!stored) {
        remove();
        return false;
    }
    saleSteps::reach(saleSteps::IntentWritten);
    return true;
}

void SaleIntent::markLineStored()
{
    // Not synced: a lost mark only leaves the intent pending, and deciding it again by the day's
    // size gives the same answer unless the day was deleted meanwhile.
    if (fd_ >= 0 && ::pwrite(fd_, &LineStored, 1, 0) == 1)
        saleSteps::reach(saleSteps::LineMarked);
}

bool SaleIntent::markWriting()
{
    return fd_ >= 0 && rewrite(fd_, encode(Writing, bookmark_, delta_, dayName_, sizeBefore_, stockBefore_));
}

void SaleIntent::markStockWritten()
{
    // Not synced: the stock write it records is synced already, and a settler finding W and a
    // stock that moved from the one recorded takes the sale as written.
    if (fd_ >= 0 && ::pwrite(fd_, &StockWritten, 1, 0) == 1)
        saleSteps::reach(saleSteps::IntentMarked);
}

void SaleIntent::remove()
{
    if (fd_ < 0)
        return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

void SaleIntent::abandon()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void DecideInterruptedSales(const std::string& runDirectory)
{
    for (const std::string& path : intentPaths(runDirectory)) {
        OrphanIntent orphan(path);
        if (!orphan.locked())
            continue;
        // Written under this lock before the day was touched, so one cut short never got further.
        if (!orphan.complete()) {
            orphan.remove();
            continue;
        }
        const Intent& intent = orphan.intent();
        if (intent.state != Pending)
            continue;
        struct stat day{};
        const std::string dayPath = runDirectory + "/" + intent.day;
        int64_t size = -1;
        if (::stat(dayPath.c_str(), &day) == 0)
            size = day.st_size;
        else if (errno != ENOENT)
            continue; // cannot tell now
        // Nothing else changes a day between the dead append and this lock, so any change of
        // size is its rename.
        if (size == intent.sizeBefore)
            orphan.remove();
        else
            orphan.mark(LineStored);
    }
}

bool HasInterruptedSale(const std::string& runDirectory, int64_t bookmark)
{
    for (const std::string& path : intentPaths(runDirectory)) {
        Intent intent;
        // One cut short may be anyone's, this product's included.
        if (!readIntent(path, intent) || intent.bookmark == bookmark)
            return true;
    }
    return false;
}

bool AnyInterruptedSale(const std::string& runDirectory)
{
    return !intentPaths(runDirectory).empty();
}

int SettleInterruptedSales(RecordStore& store, const std::string& runDirectory)
{
    if (intentPaths(runDirectory).empty())
        return 0;
    LockAndDecideInterruptedSales(runDirectory);
    int applied = 0;
    for (const std::string& path : intentPaths(runDirectory)) {
        // The record is held before the intent is locked, the order a sale takes them in: while a
        // copy holds a product, every intent for it is a dead copy's, free to be seen.
        Intent peek;
        if (!readIntent(path, peek) || peek.state == Pending)
            continue; // pending: written after the decision above, its owner is alive
        if (!store.GoToBookmark(peek.bookmark)) {
            OrphanIntent orphan(path);
            if (store.LastErrorCode() == 0 && orphan.locked())
                orphan.remove(); // the product was deleted: there is no stock left to lower
            continue;
        }
        if (!store.HoldCurrentRecord())
            continue;
        OrphanIntent orphan(path);
        const Intent& intent = orphan.intent();
        if (!orphan.locked() || !orphan.complete() || intent.state == Pending) {
            store.ReleaseCurrentRecord();
            continue;
        }
        if (intent.state == StockWritten) {
            orphan.remove();
            store.ReleaseCurrentRecord();
            continue;
        }
        const double stock = ValueToReal(store.ReadField(fieldNumber(StockField)));
        bool settled = store.LastErrorCode() == 0;
        // Line stored and no write begun: the stock never took this sale, whatever other sales
        // changed it since. Write begun: the dead copy held the record from its read to its
        // write, and sales since then settled it first, so a stock still equal to the one it read
        // means the write never happened. (A stock put back to that value by a copy that does not
        // settle first, e.g. the product editor, would be taken as written.)
        const bool apply = intent.state == LineStored || stock == intent.stockBefore;
        if (settled && apply) {
            std::vector<FieldValue> values(fieldNumber(StockField));
            values[StockField] = FieldValue::doubleValue(stock - double(intent.delta));
            settled = orphan.markWriting(stock) && store.ModifyRecord(values);
            if (settled) {
                saleSteps::reach(saleSteps::SettleStockWritten);
                settled = store.FlushTable();
                applied += settled ? 1 : 0;
            }
        }
        if (settled && orphan.mark(StockWritten))
            orphan.remove();
        store.ReleaseCurrentRecord();
    }
    return applied;
}
