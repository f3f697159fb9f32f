// The settings are read when a command starts, so a database saved a moment ago in the settings
// window is the one used, even before the program is started again.
#include "ShopMoveCommands.h"

#include "Dialogs.h"
#include "Gbk.h"
#include "OffThread.h"
#include "PgShopStore.h"
#include "ShopSettings.h"

ShopMoveCommands::ShopMoveCommands(Dialogs& dialogs, std::string runDirectory)
    : dialogs_(dialogs), runDirectory_(std::move(runDirectory))
{
}

std::string ShopMoveCommands::NoDatabaseText()
{
    return gbk("请先在“数据库设置”中设置数据库。");
}

std::string ShopMoveCommands::ImportTitle()
{
    return gbk("导入本机数据");
}

std::string ShopMoveCommands::ExportTitle()
{
    return gbk("导出数据库到文件夹");
}

// Reads the settings file on each call. It returns an empty string, after telling the user, when
// no database is set. till is written only when a connection is returned.
std::string ShopMoveCommands::configuredConnection(const std::string& title, std::string& till)
{
    const ShopSettingsRead read = ShopSettingsFile::Read(runDirectory_);
    if (!read.settings.usesDatabase()) {
        // A file we could not use says why; otherwise the database was never set.
        dialogs_.inform(read.problem.empty() ? NoDatabaseText() : read.problem + NoDatabaseText(), title,
                        MessageIcon::Information);
        return {};
    }
    till = read.settings.till;
    return read.settings.connection;
}

namespace {

std::string countsText(const TransferReport& report)
{
    return std::to_string(report.products) + gbk(" 种商品，") + std::to_string(report.days) + gbk(" 天的 ")
        + std::to_string(report.lines) + gbk(" 条销售记录");
}

} // namespace

bool ShopMoveCommands::importFolder()
{
    std::string till;
    const std::string connection = configuredConnection(ImportTitle(), till);
    if (connection.empty())
        return false;
    if (!dialogs_.confirm(gbk("将把本机文件夹中的商品和全部销售记录复制到数据库中。只能导入到空的数据库，"
                              "本机文件夹中的数据保持不变。是否继续？"),
                          ImportTitle()))
        return false;

    dialogs_.setWaitCursor(true);
    // The store is built inside the worker, so its session lives and is used on that one thread.
    // The by-value capture copies connection and till, and this is needed for runDirectory_.
    const StoreResult<TransferReport> result = OffThread::RunWaiting([=, this] {
        PgShopStore store(PgSettings{connection}, till);
        return ImportFolder(store, runDirectory_);
    });
    // The wait cursor ends whether the import succeeded or failed, before any message is shown.
    dialogs_.setWaitCursor(false);

    if (!result.ok()) {
        dialogs_.inform(result.error, ImportTitle(), MessageIcon::Error);
        return false;
    }
    std::string text = gbk("导入完成：") + countsText(result.value) + gbk("。重新启动程序后，本机将使用数据库中的数据。");
    // The file names come as UTF-8 and are converted to GBK, with '?' for characters GBK cannot
    // hold.
    if (!result.value.reshapedDays.empty()) {
        text += gbk("\n\n以下销售记录文件不是本程序写出的格式，其中的记录已全部导入（没有记录的文件不导入）：");
        for (const std::string& name : result.value.reshapedDays)
            text += "\n" + PgTexts::FromUtf8(name);
    }
    dialogs_.inform(text, ImportTitle(), MessageIcon::Information);
    return true;
}

bool ShopMoveCommands::exportFolder()
{
    std::string till;
    const std::string connection = configuredConnection(ExportTitle(), till);
    if (connection.empty())
        return false;
    const std::string folder = dialogs_.chooseFolder(gbk("选择一个空文件夹，数据库中的数据将导出到这里"));
    // An empty path means the folder choice was cancelled.
    if (folder.empty())
        return false;

    dialogs_.setWaitCursor(true);
    // Only copies are captured; the worker needs no member of this object.
    const StoreResult<TransferReport> result = OffThread::RunWaiting([=] {
        PgShopStore store(PgSettings{connection}, till);
        return ExportFolder(store, folder);
    });
    dialogs_.setWaitCursor(false);

    if (!result.ok()) {
        dialogs_.inform(result.error, ExportTitle(), MessageIcon::Error);
        return false;
    }
    dialogs_.inform(gbk("导出完成：") + countsText(result.value) + gbk("已写入文件夹 ") + PgTexts::FromUtf8(folder)
                        + gbk("。"),
                    ExportTitle(), MessageIcon::Information);
    return true;
}
