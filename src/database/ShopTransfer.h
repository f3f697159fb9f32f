// Moving a shop between its folder and a database: "导入本机数据" copies the folder's product
// table and every day file into an empty database in one transaction, keeping the bookmarks; the
// way back writes the database out as a folder the folder store opens. Folder → database → folder
// gives back the same table bytes and day files.
#pragma once

#include "PgShopStore.h"

#include <string>
#include <vector>

inline constexpr const char* kProductTableFileName = "商品数据库.edb"; // UTF-8, in the run directory

struct TransferReport {
    int products = 0;
    int days = 0;
    int lines = 0;
    // Day files whose layout had been edited by hand (or held a zero byte): their lines are kept,
    // but the way back writes them in the layout appends give, not byte for byte. Also day files
    // without a line, which are not carried over at all: a database day is its lines.
    std::vector<std::string> reshapedDays;
};

// folder: the run directory (UTF-8). Refused, with nothing written, when the database already
// holds a product or a sales line, or the folder's table is not a product table.
StoreResult<TransferReport> ImportFolder(PgShopStore& store, const std::string& folder);
// Writes the table file and one file per day into folder (which must exist), ids ascending.
// Refused when the folder already holds a table file or a day file: nothing is overwritten.
StoreResult<TransferReport> ExportFolder(PgShopStore& store, const std::string& folder);
