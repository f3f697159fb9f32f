// A sale holds its product's record lock from reading the stock to writing it back, and appends
// its line in between; the table's whole-file lock therefore waits for every sale under way and
// keeps new ones out. The day files' directory lock is taken inside it, in the order a sale takes
// them, so deleting a day from the records window cannot cut the copy either.
#include "FolderSnapshot.h"

#include "ErrorCodes.h"
#include "FileLocks.h"
#include "Gbk.h"
#include "RecordStore.h"
#include "SaleIntent.h"
#include "SalesDayFile.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kTries = 5; // each waits up to FileLocks::kRetryMilliseconds for the lock

// Reads a regular file whole through an open descriptor; false for anything else.
bool readOpenFile(int fd, std::string& bytes)
{
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    bytes.clear();
    bytes.reserve(size_t(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, size_t(n));
    }
}

bool readFile(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool read = readOpenFile(fd, bytes);
    ::close(fd);
    return read;
}

// The day files by name; a file of another name ending in .jl is not a day the program wrote.
bool readDays(const std::string& folder, FolderSnapshot& snapshot)
{
    for (const std::string& name : ListSalesDayFiles(folder)) {
        if (!IsDayFileName(name))
            continue;
        ShopFile day{name, {}};
        if (!readFile(folder + "/" + name, day.bytes)) {
            // Deleted since it was listed: it is no longer part of the shop.
            if (errno == ENOENT)
                continue;
            snapshot.problem = gbk("无法读取销售记录文件：") + gbk(name);
            return false;
        }
        snapshot.files.push_back(std::move(day));
    }
    return true;
}

} // namespace

FolderSnapshot SnapshotSellingFolder(const std::string& runDirectory)
{
    FolderSnapshot snapshot;
    const std::string tablePath = runDirectory + "/" + kShopTableFileName;
    const std::string alias = gbk("备份");
    RecordStore settler; // opened only when a dead copy left a sale to settle

    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (AnyInterruptedSale(runDirectory)) {
            // Opening takes the whole-file lock once, without waiting: a sale under way refuses it.
            bool opened = settler.SetCurrentTable(alias);
            for (int tries = 0; tries < 200 && !opened; ++tries) {
                opened = settler.OpenTable(tablePath, alias) && settler.SetCurrentTable(alias);
                const int code = settler.LastErrorCode();
                if (!opened && code != StoreError::LockViolation && code != StoreError::SharingViolation)
                    break;
                if (!opened)
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            if (!opened) {
                snapshot.problem = gbk("无法打开商品数据库：") + StoreErrorText(settler.LastErrorCode());
                return snapshot;
            }
            SettleInterruptedSales(settler, runDirectory);
        }
        // A descriptor of our own: its locks conflict with every store's, this program's included.
        const int fd = ::open(tablePath.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            snapshot.problem = gbk("无法打开商品数据库：") + StoreErrorText(OsErrorCode(errno, OsCall::File));
            return snapshot;
        }
        FileLocks locks(fd);
        if (locks.acquireWithRetry(0, FileLocks::kWholeFileLength) != 0) {
            ::close(fd);
            continue;
        }
        bool settled = true;
        bool copied = false;
        WhileDayFilesLocked(runDirectory, [&] {
            // No sale is under way now, so an intent left is a dead copy's, settled next round.
            if (AnyInterruptedSale(runDirectory)) {
                settled = false;
                return;
            }
            snapshot.files.clear();
            ShopFile table{kShopTableFileName, {}};
            if (!readOpenFile(fd, table.bytes)) {
                snapshot.problem = gbk("无法读取商品数据库！");
                return;
            }
            snapshot.files.push_back(std::move(table));
            copied = readDays(runDirectory, snapshot);
        });
        locks.releaseWholeFile();
        ::close(fd);
        if (!settled)
            continue;
        if (!copied)
            snapshot.files.clear();
        return snapshot;
    }
    snapshot.files.clear();
    snapshot.problem = gbk("其他窗口正在出库或有未完成的销售，暂时无法备份，请稍后再试！");
    return snapshot;
}

FolderSnapshot ReadQuietFolder(const std::string& folder)
{
    FolderSnapshot snapshot;
    ShopFile table{kShopTableFileName, {}};
    if (!readFile(folder + "/" + kShopTableFileName, table.bytes)) {
        snapshot.problem = gbk("无法读取商品数据库！");
        return snapshot;
    }
    snapshot.files.push_back(std::move(table));
    if (!readDays(folder, snapshot))
        snapshot.files.clear();
    return snapshot;
}
