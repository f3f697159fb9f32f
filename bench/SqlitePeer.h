// The peer: the same products in an SQLite table file, read back into the same row texts the
// product list shows (name, item number, price + " 元", unit, stock, remarks) and bookmarks.
#pragma once

#include "BenchTable.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Row-major texts, six per row, and one bookmark per row: what a list needs to show.
struct PeerRows {
    std::vector<std::string> cells;
    std::vector<int32_t> bookmarks;
};

class SqlitePeer {
public:
    ~SqlitePeer();
    // Creates path with one table holding the products in their order; no index but the rowid.
    bool create(const std::string& path, const std::vector<BenchProduct>& products, std::string& error);

    // Every row in table order.
    bool reload(PeerRows& rows);
    // Rows whose name or item number contains key, ASCII letters compared without case.
    bool search(const std::string& key, PeerRows& rows);
    // The query plan of the search, to show it scans the table.
    std::string searchPlan();
    // Finds the row with this bookmark through the table's key; false when there is none.
    bool lookup(int32_t bookmark);

private:
    bool collect(const char* sql, const std::string* key, PeerRows& rows);
    sqlite3* db_ = nullptr;
    sqlite3_stmt* lookup_ = nullptr;
};
