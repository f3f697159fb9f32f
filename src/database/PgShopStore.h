// The shop's products and sales in a PostgreSQL database shared by several tills. Every
// operation is one transaction; every change notifies the channel PgShopStore::kChannel, so
// other tills reload. The schema is created and migrated on first use. Blocking: run it off the
// window thread, one operation at a time per object (one object per thread).
#pragma once

#include "PgSession.h"
#include "ShopStore.h"

#include <memory>
#include <string>

class PgShopStore : public ShopStore {
public:
    static constexpr const char* kChannel = "orvanto_changes";
    static constexpr int kSchemaVersion = 1;

    explicit PgShopStore(PgSettings settings, std::string till = {});
    ~PgShopStore() override;

    // Connects and brings the schema up to date; every operation does this itself when needed.
    StoreResult<> open();
    // Whether the server has pg_trgm and the search index uses it (after open).
    bool searchIndexed() const { return searchIndexed_; }

    StoreResult<std::vector<ProductRow>> allRows() override;
    StoreResult<ProductRow> row(int32_t bookmark) override;
    StoreResult<std::vector<ProductRow>> search(const std::string& key) override;
    StoreResult<int32_t> add(const NewProduct& product) override;
    StoreResult<> modify(int32_t bookmark, const ProductChange& change) override;
    StoreResult<> remove(int32_t bookmark) override;
    StoreResult<int32_t> sell(const Sale& sale) override;
    StoreResult<std::vector<std::string>> days() override;
    StoreResult<DayLines> dayLines(const std::string& day) override;
    StoreResult<> deleteDay(const std::string& day) override;

    PgSession& session() { return session_; }

private:
    friend class ShopTransferAccess;
    StoreResult<> ensureOpen();
    StoreResult<> migrate();

    PgSession session_;
    std::string till_;
    bool schemaChecked_ = false;
    bool searchIndexed_ = false;
};

// Texts both stores and the transfer use.
namespace PgTexts {
// Our words (UTF-8 source) followed by the server's reason, as GBK.
std::string Failure(const char* utf8Words, const std::string& reasonUtf8);
// A UTF-8 text (a server's words, a path) as GBK; a character GBK cannot hold becomes '?'.
std::string FromUtf8(const std::string& utf8);
// The folded, hex-written text the search index holds for a name and an item number.
std::string SearchText(const std::string& name, const std::string& itemNumber);
std::string HexFold(const std::string& gbkText);
// A stored text for the UTF-8 columns other tools read.
std::string Utf8Of(const std::string& gbkText);
// The columns of products every write sets, and their six values for a row, in that order.
extern const char* const kStoredColumns;
std::vector<PgParam> StoredParams(const ProductRow& row);
// The same for product_texts (without id and folder_slot): the UTF-8 copies and the search text.
extern const char* const kTextColumns;
std::vector<PgParam> TextParams(const ProductRow& row);
} // namespace PgTexts

// Row i of a result whose first seven columns are id, name, item_number, price, unit, stock and
// remarks, in that order.
ProductRow ProductRowAt(const PgResult& r, int i);
