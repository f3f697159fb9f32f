// The new files are first written whole into a hidden folder of their own; only then do the old
// ones go aside and the new ones take their names, all by link and rename within the one file
// system, under the day files' directory lock that every append and every starting copy waits for.
#include "ShopRestore.h"

#include "FolderCodec.h"
#include "FolderPresence.h"
#include "Gbk.h"
#include "RecordStore.h"
#include "SalesDayFile.h"
#include "WholeFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <set>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isIntentName(const std::string& name)
{
    return name.starts_with(".sale-") && name.ends_with(".intent");
}

// What the restore moves aside: the table, the day files, and intents of unfinished sales; files
// only, as the program never makes anything else under those names.
std::vector<std::string> currentShopFiles(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info{};
        if ((IsShopFileName(name) || isIntentName(name)) && ::lstat((directory + "/" + name).c_str(), &info) == 0
            && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

void syncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void removeFolder(const std::string& folder, const std::vector<ShopFile>& files)
{
    for (const ShopFile& file : files)
        ::unlink((folder + "/" + file.name).c_str());
    ::rmdir(folder.c_str());
}

// A copy only this process reads, gone with its temporary folder: no sync needed.
bool writeScratch(const std::string& path, const std::string& bytes)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

} // namespace

ShopFilesSummary SummarizeShopFiles(const std::vector<ShopFile>& files)
{
    ShopFilesSummary summary;
    for (const ShopFile& file : files) {
        if (file.name == kShopTableFileName) {
            QTemporaryDir dir;
            const std::string path = dir.path().toStdString() + "/" + kShopTableFileName;
            RecordStore store;
            const std::string alias = gbk("备份");
            if (!dir.isValid() || !writeScratch(path, file.bytes)) {
                summary.problem = gbk("无法检查备份中的商品数据库！");
                continue;
            }
            if (!store.OpenTable(path, alias) || !store.SetCurrentTable(alias)) {
                summary.problem = gbk("备份中的商品数据库已损坏，无法恢复！");
                continue;
            }
            if (file.bytes.size() < size_t(FolderCodec::kHeaderBytes) || !FolderCodec::IsProductTableHead(file.bytes)) {
                summary.problem = gbk("备份中的商品数据库不是本程序的商品表，无法恢复！");
                continue;
            }
            summary.products = store.RecordCount();
        } else {
            summary.days.push_back(file.name);
            QTemporaryDir dir;
            const std::string path = dir.path().toStdString() + "/" + file.name;
            if (dir.isValid() && writeScratch(path, file.bytes))
                summary.salesLines += int(ReadSalesDay(path).size());
        }
    }
    std::sort(summary.days.begin(), summary.days.end());
    return summary;
}

std::string SetAsideFolderName(const LocalDateTime& now)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    return std::string("恢复前数据-") + stamp;
}

RestoreOutcome RestoreShopFiles(const std::string& runDirectory, const std::vector<ShopFile>& files,
                                const FolderPresence& presence, const LocalDateTime& now)
{
    RestoreOutcome outcome;
    for (const ShopFile& file : files) {
        if (!IsShopFileName(file.name)) {
            outcome.problem = gbk("备份文件中有不属于本程序数据的内容，为安全起见不予恢复！");
            return outcome;
        }
    }
    WhileDayFilesLocked(runDirectory, [&] {
        if (!presence.marked() || presence.othersPresent()) {
            outcome.problem = gbk("本程序的另一个窗口正在使用这些数据，请先关闭其他窗口，再恢复数据！");
            return;
        }
        // The new files, whole and synced, before anything of the shop is touched.
        const std::string staging = runDirectory + "/.restore-" + std::to_string(::getpid());
        if (::mkdir(staging.c_str(), 0755) != 0) {
            outcome.problem = gbk("无法在程序文件夹中写入文件，数据未恢复！");
            return;
        }
        for (const ShopFile& file : files) {
            if (WriteWholeFile(staging + "/" + file.name, file.bytes, Placing::NewOnly) != 0) {
                removeFolder(staging, files);
                outcome.problem = gbk("写入恢复的数据失败（磁盘空间不够？），数据未恢复！");
                return;
            }
        }
        std::string aside = runDirectory + "/" + SetAsideFolderName(now);
        for (int n = 2; ::mkdir(aside.c_str(), 0755) != 0; ++n) {
            if (errno != EEXIST || n > 99) {
                removeFolder(staging, files);
                outcome.problem = gbk("无法保存当前数据，数据未恢复！");
                return;
            }
            aside = runDirectory + "/" + SetAsideFolderName(now) + "-" + std::to_string(n);
        }

        // A file the backup replaces is linked aside and then replaced by rename, so its name
        // never goes missing: a copy killed half-way leaves the table in place, never a folder
        // without one that the next start would fill with the seed.
        std::set<std::string> incoming;
        for (const ShopFile& file : files)
            incoming.insert(file.name);
        std::vector<std::string> linked;     // old file still in place, a link to it aside
        std::vector<std::string> movedAside; // old file moved aside, nothing replaces it
        std::vector<std::string> placed;     // new file in place
        const auto undo = [&] {
            for (const std::string& name : placed) {
                if (std::find(linked.begin(), linked.end(), name) != linked.end())
                    ::rename((aside + "/" + name).c_str(), (runDirectory + "/" + name).c_str());
                else
                    ::unlink((runDirectory + "/" + name).c_str());
            }
            for (const std::string& name : linked)
                if (std::find(placed.begin(), placed.end(), name) == placed.end())
                    ::unlink((aside + "/" + name).c_str());
            for (const std::string& name : movedAside)
                ::rename((aside + "/" + name).c_str(), (runDirectory + "/" + name).c_str());
            removeFolder(staging, files);
            ::rmdir(aside.c_str());
            syncDirectory(runDirectory);
        };
        for (const std::string& name : currentShopFiles(runDirectory)) {
            const std::string from = runDirectory + "/" + name;
            const std::string to = aside + "/" + name;
            const bool replaced = incoming.count(name) > 0;
            if ((replaced ? ::link(from.c_str(), to.c_str()) : ::rename(from.c_str(), to.c_str())) != 0) {
                undo();
                outcome.problem = gbk("无法移开当前数据，数据未恢复！");
                return;
            }
            (replaced ? linked : movedAside).push_back(name);
        }
        syncDirectory(aside);
        for (const ShopFile& file : files) {
            if (::rename((staging + "/" + file.name).c_str(), (runDirectory + "/" + file.name).c_str()) != 0) {
                undo();
                outcome.problem = gbk("无法放入恢复的数据，当前数据已还原！");
                return;
            }
            placed.push_back(file.name);
        }
        ::rmdir(staging.c_str());
        syncDirectory(runDirectory);
        outcome.restored = true;
        outcome.asideFolder = aside;
    });
    if (!outcome.restored && outcome.problem.empty())
        outcome.problem = gbk("数据未恢复！");
    return outcome;
}
