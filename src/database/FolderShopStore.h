// The shop in the run directory: the product table through the record store, and one day file
// per day of sales beside it. Each operation is the one the windows do on the folder, through
// the same functions, so the bytes on disk and the texts of failures are the folder's own. Other
// copies sharing the folder are kept apart by the record store's locks and the day files' lock;
// a sale cut short is settled through its intent record, not by a transaction.
#pragma once

#include "SalesDayFile.h"
#include "ShopStore.h"

#include <string>

class RecordStore;

class FolderShopStore : public ShopStore {
public:
    // store: the product table open and current (openProductTable). runDirectory: the folder of
    // the day files (UTF-8, no trailing slash).
    FolderShopStore(RecordStore& store, std::string runDirectory);

    StoreResult<std::vector<ProductRow>> allRows() override;
    StoreResult<ProductRow> row(int32_t bookmark) override;
    StoreResult<std::vector<ProductRow>> search(const std::string& key) override;
    StoreResult<int32_t> add(const NewProduct& product) override;
    StoreResult<> modify(int32_t bookmark, const ProductChange& change) override;
    StoreResult<> remove(int32_t bookmark) override;
    // A line stored whose stock write then failed is Failed with the store's text, though the
    // line stays: its intent lowers the stock before the next sale or at the next start.
    StoreResult<int32_t> sell(const Sale& sale) override;
    StoreResult<std::vector<std::string>> days() override;
    StoreResult<DayLines> dayLines(const std::string& day) override;
    StoreResult<> deleteDay(const std::string& day) override;

private:
    StoreResult<std::vector<ProductRow>> rowsWhere(const std::string* key);

    RecordStore& store_;
    std::string runDirectory_;
};
