// Backups of a shop: one dated archive per backup, written whole or not at all, so a failed or
// interrupted backup never leaves half an archive under a backup's name.
#pragma once

#include "Clock.h"
#include "FolderSnapshot.h"

#include <string>
#include <vector>

// "orvanto-备份-2026-12-13-153000.tar.gz" (UTF-8)
std::string BackupFileName(const LocalDateTime& now);
// Whether `name` is a name BackupFileName gives: what keeping the last backups may delete.
bool IsBackupFileName(const std::string& name);

// Where backups go unless the user says otherwise: the "备份" folder in the run directory, made
// when missing; where it cannot be made, the user's home folder. UTF-8, no trailing slash.
std::string DefaultBackupFolder(const std::string& runDirectory);

struct BackupOutcome {
    bool written = false;
    std::string problem; // GBK, when not written
    int products = 0;    // of the table written
    int days = 0;
};

// Packs the snapshot and writes the archive at path (replacing a file there in one step).
BackupOutcome WriteBackup(const FolderSnapshot& snapshot, const std::string& path, const LocalDateTime& now);

// Snapshot of the run directory and its archive, as the 备份数据 command and the backup at
// closing make it.
BackupOutcome BackUpFolder(const std::string& runDirectory, const std::string& path, const LocalDateTime& now);

// Deletes the oldest backups in folder beyond the newest `keep` (by their dated names); files of
// other names are never touched. Returns the names deleted.
std::vector<std::string> KeepNewestBackups(const std::string& folder, int keep);
