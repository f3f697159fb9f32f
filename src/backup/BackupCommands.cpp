// Texts cross to the dialogs as GBK; paths stay UTF-8 until they are shown.
#include "BackupCommands.h"

#include "Dialogs.h"
#include "FolderPresence.h"
#include "Gbk.h"
#include "OffThread.h"
#include "ShopArchive.h"
#include "ShopRestore.h"

#include <QDir>

#include <sys/stat.h>

namespace {

// Builds the counts line of the success message: 120 products over 3 days gives 其中有 120 种商品、3
// 天的销售记录。
std::string countsText(int products, int days)
{
    return gbk("其中有 ") + std::to_string(products) + gbk(" 种商品、") + std::to_string(days) + gbk(" 天的销售记录。");
}

// Carries both results of the checking thread back as one value; summary is filled only when
// unpacking reported no problem.
struct CheckedArchive {
    ShopArchiveContents contents;
    ShopFilesSummary summary;
};

// What the archive holds, as the confirmation shows it.
std::string holdingsText(const ShopFilesSummary& summary)
{
    std::string text = gbk(kShopTableFileName) + gbk("（") + std::to_string(summary.products) + gbk(" 种商品）\n");
    if (summary.days.empty())
        return text + gbk("没有销售记录\n");
    // At most the first 8 days are listed, then an ellipsis and the last day. With 20 days the
    // text shows days 1 to 8, ……, day 20 and a total of 20.
    constexpr size_t kShown = 8;
    for (size_t i = 0; i < summary.days.size() && i < kShown; ++i)
        text += gbk(summary.days[i]) + "\n";
    if (summary.days.size() > kShown)
        text += gbk("……\n") + gbk(summary.days.back()) + "\n";
    return text + gbk("共 ") + std::to_string(summary.days.size()) + gbk(" 天、") + std::to_string(summary.salesLines)
        + gbk(" 条销售记录\n");
}

} // namespace

BackupCommands::BackupCommands(std::string runDirectory, Dialogs& dialogs, const Clock& clock,
                               const FolderPresence& presence)
    : runDirectory_(std::move(runDirectory)), dialogs_(dialogs), clock_(clock), presence_(presence)
{
}

std::string BackupCommands::backupFolder() const
{
    return DefaultBackupFolder(runDirectory_);
}

BackupOutcome BackupCommands::backUpTo(const std::string& path, const LocalDateTime& now) const
{
    // Every caller here runs this inside OffThread::RunWaiting, so either source runs off the
    // calling thread.
    return source_ ? source_(path, now) : BackUpFolder(runDirectory_, path, now);
}

void BackupCommands::backUp()
{
    const LocalDateTime now = clock_.now();
    // now is read once, so the proposed file name and the time recorded in the archive agree.
    const std::string proposed = backupFolder() + "/" + BackupFileName(now);
    const std::string path = dialogs_.chooseSavePath(proposed, gbk("备份文件 (*.tar.gz)"), "tar.gz");
    // An empty path means the save dialog was cancelled, and nothing is written.
    if (path.empty())
        return;
    dialogs_.setWaitCursor(true);
    const BackupOutcome outcome = OffThread::RunWaiting([&] { return backUpTo(path, now); });
    dialogs_.setWaitCursor(false);
    if (!outcome.written) {
        dialogs_.inform(gbk("备份失败！") + "\n" + outcome.problem, {}, MessageIcon::Error);
        return;
    }
    dialogs_.inform(gbk("备份成功！") + "\n" + gbk("备份文件：") + gbk(path) + "\n"
                        + countsText(outcome.products, outcome.days),
                    {}, MessageIcon::Information);
}

bool BackupCommands::restore()
{
    const std::string refusal = gbk("本程序的另一个窗口正在使用这些数据，请先关闭其他窗口，再恢复数据！");
    // The refusal comes before any dialog opens, so the user is not asked for a file that could
    // not be restored; presence_ is also handed on to RestoreShopFiles.
    if (presence_.othersPresent()) {
        dialogs_.inform(refusal, {}, MessageIcon::Error);
        return false;
    }
    // Where backups were saved, if that folder exists; nothing is made just to look.
    struct stat info{};
    const std::string saved = runDirectory_ + "/备份";
    // stat with S_ISDIR accepts the 备份 path only when it is an existing folder; anything else
    // opens the dialog in the home folder.
    const std::string start = ::stat(saved.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
        ? saved
        : QDir::homePath().toStdString();
    const std::string path = dialogs_.chooseOpenPath(start, gbk("备份文件 (*.tar.gz)"));
    if (path.empty())
        return false;

    dialogs_.setWaitCursor(true);
    const CheckedArchive checked = OffThread::RunWaiting([&] {
        CheckedArchive c;
        c.contents = UnpackShopArchive(path);
        if (c.contents.problem.empty())
            c.summary = SummarizeShopFiles(c.contents.files);
        return c;
    });
    dialogs_.setWaitCursor(false);
    // The unpacking problem wins, since the summary is left empty when unpacking failed.
    const std::string problem = !checked.contents.problem.empty() ? checked.contents.problem : checked.summary.problem;
    if (!problem.empty()) {
        dialogs_.inform(problem, {}, MessageIcon::Error);
        return false;
    }
    // now is taken before the question, so the set-aside folder it names is the one passed to
    // RestoreShopFiles.
    const LocalDateTime now = clock_.now();
    const std::string question = gbk("备份文件 ") + gbk(path) + gbk(" 中有：\n") + holdingsText(checked.summary)
        + "\n" + gbk("恢复后，当前的商品数据库和销售记录将被备份中的替换；替换下来的文件保存在程序文件夹中的“")
        + gbk(SetAsideFolderName(now)) + gbk("”文件夹里。\n确定要恢复吗？");
    if (!dialogs_.confirm(question, gbk("恢复数据")))
        return false;

    dialogs_.setWaitCursor(true);
    const RestoreOutcome outcome =
        OffThread::RunWaiting([&] { return RestoreShopFiles(runDirectory_, checked.contents.files, presence_, now); });
    dialogs_.setWaitCursor(false);
    if (!outcome.restored) {
        dialogs_.inform(outcome.problem, {}, MessageIcon::Error);
        return false;
    }
    dialogs_.inform(gbk("数据恢复成功！") + "\n" + gbk("原来的数据保存在：") + gbk(outcome.asideFolder), {},
                    MessageIcon::Information);
    return true;
}

void BackupCommands::backUpAtClose(int keep)
{
    // A count of 0 or below means no backup at closing, matching the dialog's 0.
    if (keep <= 0)
        return;
    const LocalDateTime now = clock_.now();
    const std::string folder = backupFolder();
    // No chooser and no wait cursor here: the archive goes straight into the default folder under
    // its time-based name.
    const BackupOutcome outcome = OffThread::RunWaiting([&] { return backUpTo(folder + "/" + BackupFileName(now), now); });
    if (!outcome.written) {
        dialogs_.inform(gbk("关闭时自动备份失败！") + "\n" + outcome.problem, {}, MessageIcon::Error);
        return;
    }
    // Pruning runs only after a successful write, so a failed backup at closing does not remove
    // the older ones.
    KeepNewestBackups(folder, keep);
}
