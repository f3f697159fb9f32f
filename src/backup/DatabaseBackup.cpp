// The database is written out into a private temporary folder that nothing else writes to, then
// archived from there; the folder goes with the call.
#include "DatabaseBackup.h"

#include "FolderSnapshot.h"
#include "Gbk.h"
#include "ShopTransfer.h"

#include <QTemporaryDir>

BackupOutcome BackUpDatabase(PgShopStore& store, const std::string& path, const LocalDateTime& now)
{
    BackupOutcome outcome;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        outcome.problem = gbk("无法建立临时文件夹，备份未完成！");
        return outcome;
    }
    const StoreResult<TransferReport> exported = ExportFolder(store, folder.path().toStdString());
    if (!exported.ok()) {
        outcome.problem = exported.error;
        return outcome;
    }
    return WriteBackup(ReadQuietFolder(folder.path().toStdString()), path, now);
}
