// The 备份数据 and 恢复数据 commands and the backup at closing, over the Dialogs interface. The
// file work runs on a thread of its own while the caller's event loop keeps the windows painted
// but takes no input, so nothing can sell or edit in this copy half-way through.
#pragma once

#include "Clock.h"
#include "ShopBackup.h"

#include <functional>
#include <string>

class Dialogs;
class FolderPresence;

class BackupCommands {
public:
    // runDirectory: UTF-8. presence: this copy's own mark on that folder.
    BackupCommands(std::string runDirectory, Dialogs& dialogs, const Clock& clock, const FolderPresence& presence);

    // Asks where to save (proposing DefaultBackupFolder), writes the archive, tells the outcome.
    void backUp();
    // Asks for an archive, checks it, shows what it holds, and after a confirmation replaces the
    // folder's data. True when the files were replaced: the caller then reopens the table and
    // reloads the list.
    bool restore();
    // The backup at closing, without a dialog: into DefaultBackupFolder, keeping the newest
    // `keep` there. A failure is told, since the user expects the backup to be there.
    void backUpAtClose(int keep);

    // The run directory's default backup folder, for the open dialog of restore.
    std::string backupFolder() const;

    // What a backup archives, run off the calling thread: the run directory unless set (for a
    // shop kept in the shared database). An empty source goes back to the run directory.
    using Source = std::function<BackupOutcome(const std::string& path, const LocalDateTime& now)>;
    void setSource(Source source) { source_ = std::move(source); }

private:
    std::string runDirectory_;
    Dialogs& dialogs_;
    const Clock& clock_;
    const FolderPresence& presence_;
    Source source_;

    BackupOutcome backUpTo(const std::string& path, const LocalDateTime& now) const;
};
