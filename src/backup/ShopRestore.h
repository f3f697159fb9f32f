// Putting a backup's files in place of the shop's. Invariants: nothing is restored while another
// running copy uses the folder; the files replaced are never deleted but moved, whole, into a
// dated "恢复前数据-…" folder beside them; a restore that fails part-way puts them back.
#pragma once

#include "Clock.h"
#include "ShopArchive.h"

#include <string>
#include <vector>

class FolderPresence;

struct ShopFilesSummary {
    int products = 0;
    std::vector<std::string> days; // UTF-8 day file names, ascending
    int salesLines = 0;
    std::string problem;           // GBK; set when the table is not a product table we can open
};

// Opens the archive's table (from a private temporary copy) to count its products, and counts
// the days and their sales lines.
ShopFilesSummary SummarizeShopFiles(const std::vector<ShopFile>& files);

// "恢复前数据-2026-12-13-153000"
std::string SetAsideFolderName(const LocalDateTime& now);

struct RestoreOutcome {
    bool restored = false;
    std::string problem;     // GBK, when not restored
    std::string asideFolder; // UTF-8 path of the folder holding the replaced files
};

// Replaces the run directory's table and day files by `files`. `presence` is this copy's own mark
// on the folder. Unfinished sales' intent files go aside with the table they belong to.
RestoreOutcome RestoreShopFiles(const std::string& runDirectory, const std::vector<ShopFile>& files,
                                const FolderPresence& presence, const LocalDateTime& now);
