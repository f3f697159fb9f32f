// The shop's files as of one instant, for a backup. Invariant: a snapshot of a folder where other
// copies sell never holds a sales line without its stock change, nor a stock change without its
// line: it is copied while no sale is between its day-file append and its stock write, and only
// once every sale a dead copy left half-done has been settled.
#pragma once

#include "ShopArchive.h"

#include <string>
#include <vector>

struct FolderSnapshot {
    std::vector<ShopFile> files; // the table first, then the day files by name
    std::string problem;         // GBK; set when no snapshot was taken
    int days() const { return files.empty() ? 0 : int(files.size()) - 1; }
};

// The run directory (UTF-8) while copies of the program may be using it. Holds the table's whole
// file lock for the copy only (other copies' waits give up after 2 s); waits its turn behind
// their sales a few times before giving up itself.
FolderSnapshot SnapshotSellingFolder(const std::string& runDirectory);

// A folder nobody writes to any more, such as a database written out as a folder.
FolderSnapshot ReadQuietFolder(const std::string& folder);
