// Texts are stored as blobs of the same GBK bytes our table holds, so both sides hand the
// list identical bytes and neither pays for a character-set conversion.
#include "SqlitePeer.h"

#include "Conversions.h"
#include "Gbk.h"

#include <sqlite3.h>

namespace {

// id is the INTEGER PRIMARY KEY and so is the rowid itself; ordering by rowid therefore lists the
// rows in bookmark order.
const char* const kSelectAll = "SELECT id, name, item, price, unit, stock, remarks FROM products ORDER BY rowid";
// lower() folds ASCII only, as our search does; instr has no index to use, so every row is read.
const char* const kSelectMatching =
    "SELECT id, name, item, price, unit, stock, remarks FROM products "
    "WHERE instr(lower(name), lower(?1)) > 0 OR instr(lower(item), lower(?1)) > 0 ORDER BY rowid";

// SQLite returns a zero-length blob as a null pointer, which becomes an empty string rather than a
// read.
std::string blobText(sqlite3_stmt* statement, int column)
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

} // namespace

SqlitePeer::~SqlitePeer()
{
    // The cached statement is finalized before the connection closes, because SQLite will not
    // close a connection that still has open statements.
    if (lookup_)
        sqlite3_finalize(lookup_);
    if (db_)
        sqlite3_close(db_);
}

bool SqlitePeer::create(const std::string& path, const std::vector<BenchProduct>& products, std::string& error)
{
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        error = "sqlite3_open failed";
        return false;
    }
    char* message = nullptr;
    // The script ends by opening a transaction, so all the inserts below commit together at the
    // COMMIT further down rather than one per row.
    const char* schema =
        "DROP TABLE IF EXISTS products;"
        "CREATE TABLE products(id INTEGER PRIMARY KEY, name BLOB, item BLOB, price REAL, unit BLOB,"
        " stock INTEGER, remarks BLOB);"
        "BEGIN;";
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : "schema failed";
        sqlite3_free(message);
        return false;
    }
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT INTO products VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)", -1, &insert, nullptr);
    for (const BenchProduct& p : products) {
        sqlite3_bind_int(insert, 1, p.bookmark);
        // SQLITE_STATIC makes SQLite read the bytes in place; they need to stay valid only until
        // the step, and the products outlive the whole loop.
        sqlite3_bind_blob(insert, 2, p.name.data(), int(p.name.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 3, p.itemNumber.data(), int(p.itemNumber.size()), SQLITE_STATIC);
        // The float price is widened to double here and narrowed back in collect, so FloatToText
        // sees the same float on both sides.
        sqlite3_bind_double(insert, 4, p.price);
        sqlite3_bind_blob(insert, 5, p.unit.data(), int(p.unit.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 6, p.stock);
        sqlite3_bind_blob(insert, 7, p.remarks.data(), int(p.remarks.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            error = sqlite3_errmsg(db_);
            sqlite3_finalize(insert);
            return false;
        }
        // Reset lets the same statement run for the next product; every parameter is bound again
        // on each pass.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : "commit failed";
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool SqlitePeer::collect(const char* sql, const std::string* key, PeerRows& rows)
{
    // Clears the rows first, so a failed prepare leaves them empty rather than holding an earlier
    // result.
    rows.cells.clear();
    rows.bookmarks.clear();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    if (key)
        sqlite3_bind_blob(statement, 1, key->data(), int(key->size()), SQLITE_STATIC);
    static const std::string yuan = gbk(" 元");
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        rows.bookmarks.push_back(sqlite3_column_int(statement, 0));
        rows.cells.push_back(blobText(statement, 1));
        rows.cells.push_back(blobText(statement, 2));
        rows.cells.push_back(FloatToText(static_cast<float>(sqlite3_column_double(statement, 3))) + yuan);
        rows.cells.push_back(blobText(statement, 4));
        rows.cells.push_back(IntegerToText(sqlite3_column_int(statement, 5)));
        rows.cells.push_back(blobText(statement, 6));
    }
    sqlite3_finalize(statement);
    // Returns true only when stepping ran to the end; an error partway through returns false with
    // the rows read so far.
    return rc == SQLITE_DONE;
}

bool SqlitePeer::reload(PeerRows& rows)
{
    return collect(kSelectAll, nullptr, rows);
}

bool SqlitePeer::search(const std::string& key, PeerRows& rows)
{
    return collect(kSelectMatching, &key, rows);
}

std::string SqlitePeer::searchPlan()
{
    std::string plan;
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("EXPLAIN QUERY PLAN ") + kSelectMatching;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return plan;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // Column 3 of EXPLAIN QUERY PLAN is the detail text; each step's detail is appended with a
        // ';' after it.
        const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
        plan += std::string(detail ? detail : "") + ";";
    }
    sqlite3_finalize(statement);
    return plan;
}

bool SqlitePeer::lookup(int32_t bookmark)
{
    // The statement is prepared on first use and kept in lookup_, which the destructor finalizes.
    if (!lookup_ && sqlite3_prepare_v2(db_, "SELECT rowid FROM products WHERE id = ?1", -1, &lookup_, nullptr) != SQLITE_OK)
        return false;
    sqlite3_reset(lookup_);
    sqlite3_bind_int(lookup_, 1, bookmark);
    // Because id is the rowid, a row found here reports its own bookmark as rowid; false means no
    // such row or a failed step.
    return sqlite3_step(lookup_) == SQLITE_ROW && sqlite3_column_int(lookup_, 0) == bookmark;
}
