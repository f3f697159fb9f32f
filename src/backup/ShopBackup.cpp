// The archive's entries carry the time of the backup, so unpacking by hand dates the files when
// they were saved, not when they were unpacked.
#include "ShopBackup.h"

#include "ErrorCodes.h"
#include "Gbk.h"
#include "RecordStore.h"
#include "ShopRestore.h"
#include "WholeFile.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// With a fixed-width stamp between them, these form the names BackupFileName gives and
// IsBackupFileName accepts.
constexpr std::string_view kPrefix = "orvanto-备份-";
constexpr std::string_view kSuffix = ".tar.gz";

// The fields are read as local time; a date or time Qt finds invalid gives 0, so the entries are
// dated at the epoch instead of the backup failing.
int64_t secondsSinceEpoch(const LocalDateTime& t)
{
    const QDateTime local(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
    return local.isValid() ? local.toSecsSinceEpoch() : 0;
}

} // namespace

std::string BackupFileName(const LocalDateTime& now)
{
    char stamp[64];
    // Every field is zero-padded, e.g. 2026-12-13 15:30:00 gives "2026-12-13-153000", so such
    // names sort in time order.
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    return std::string(kPrefix) + stamp + std::string(kSuffix);
}

bool IsBackupFileName(const std::string& name)
{
    // The stamp: 2026-12-13-153000
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix))
        return false;
    const std::string stamp = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // Only the shape is checked: 17 characters, dashes at 4, 7 and 10, digits elsewhere; the date
    // itself is not.
    if (stamp.size() != 17)
        return false;
    for (size_t i = 0; i < stamp.size(); ++i) {
        const bool dash = i == 4 || i == 7 || i == 10;
        if (dash ? stamp[i] != '-' : (stamp[i] < '0' || stamp[i] > '9'))
            return false;
    }
    return true;
}

std::string DefaultBackupFolder(const std::string& runDirectory)
{
    const std::string folder = runDirectory + "/备份";
    struct stat info{};
    // errno is read only after mkdir failed; an existing entry counts only if it is a directory
    // this process may write into.
    if (::mkdir(folder.c_str(), 0755) == 0
        || (errno == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
            && ::access(folder.c_str(), W_OK) == 0))
        return folder;
    return QDir::homePath().toStdString();
}

BackupOutcome WriteBackup(const FolderSnapshot& snapshot, const std::string& path, const LocalDateTime& now)
{
    BackupOutcome outcome;
    // A snapshot's own problem is passed on; one with no files and no problem gets the no-data
    // message.
    if (!snapshot.problem.empty() || snapshot.files.empty()) {
        outcome.problem = snapshot.problem.empty() ? gbk("没有可备份的数据！") : snapshot.problem;
        return outcome;
    }
    const ShopFilesSummary summary = SummarizeShopFiles(snapshot.files);
    outcome.products = summary.products;
    outcome.days = int(summary.days.size());
    std::string problem;
    const std::string bytes = PackShopArchive(snapshot.files, secondsSinceEpoch(now), problem);
    if (!problem.empty()) {
        outcome.problem = problem;
        return outcome;
    }
    // WriteWholeFile returns 0 on success; other values become the file error text.
    if (const int err = WriteWholeFile(path, bytes, Placing::Replace)) {
        outcome.problem = gbk("备份文件写入失败：") + StoreErrorText(OsErrorCode(err, OsCall::File));
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

BackupOutcome BackUpFolder(const std::string& runDirectory, const std::string& path, const LocalDateTime& now)
{
    return WriteBackup(SnapshotSellingFolder(runDirectory), path, now);
}

std::vector<std::string> KeepNewestBackups(const std::string& folder, int keep)
{
    std::vector<std::string> names;
    const QStringList entries = QDir(QString::fromStdString(folder)).entryList(QDir::Files, QDir::Name);
    for (const QString& entry : entries) {
        const std::string name = entry.toStdString();
        if (IsBackupFileName(name))
            names.push_back(name);
    }
    // Sorting by bytes puts the oldest stamp first, whatever order entryList gave.
    std::sort(names.begin(), names.end());
    std::vector<std::string> deleted;
    const size_t kept = size_t(std::max(keep, 0));
    // With five backups and keep 3, i runs over 0 and 1; a negative keep counts as 0 and deletes
    // all; a failed unlink is left out of the result.
    for (size_t i = 0; i + kept < names.size(); ++i) {
        if (::unlink((folder + "/" + names[i]).c_str()) == 0)
            deleted.push_back(names[i]);
    }
    return deleted;
}
