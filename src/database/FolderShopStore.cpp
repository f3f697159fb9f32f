// Every operation goes through the function the window's own logic uses (the list's scan, the
// search rule, the editor's duplicate scan, the deletion, the sale with its intent, the day files),
// so this store cannot drift from what the windows do on a folder.
#include "FolderShopStore.h"

#include "Conversions.h"
#include "DayText.h"
#include "ErrorCodes.h"
#include "Gbk.h"
#include "ShopRules.h"
#include "ProductDeletion.h"
#include "ProductEditor.h"
#include "ProductField.h"
#include "ProductSearch.h"
#include "RecordScan.h"
#include "RecordStore.h"
#include "SalesOutbound.h"

#include <cerrno>
#include <optional>

namespace {

// Copies the current record's six fields into a ProductRow: texts as their raw bytes, the unit
// price narrowed from the field's real value to float, and the stock from its integer value to
// int32_t.
ProductRow rowOf(const RecordRef& record)
{
    ProductRow row;
    row.bookmark = record.bookmark();
    row.name = record.field(fieldNumber(NameField)).bytes;
    row.itemNumber = record.field(fieldNumber(ItemNumberField)).bytes;
    row.price = static_cast<float>(record.field(fieldNumber(UnitPriceField)).real);
    row.unit = record.field(fieldNumber(UnitField)).bytes;
    row.stock = static_cast<int32_t>(record.field(fieldNumber(StockField)).integer);
    row.remarks = record.field(fieldNumber(RemarksField)).bytes;
    return row;
}

// Any store error code becomes Failed with the store's own text for that code; T defaults to bool,
// so callers returning StoreResult<> need no template argument.
template <typename T = bool>
StoreResult<T> storeFailure(int code)
{
    return StoreResult<T>::failure(StoreStatus::Failed, StoreErrorText(code));
}

// An unset optional becomes an absent value, so a change that leaves a field unset hands modify no
// value for it.
FieldValue textOf(const std::optional<std::string>& text)
{
    return text ? FieldValue::text(*text) : FieldValue::absent();
}

FieldValue numberOf(const std::optional<double>& number)
{
    return number ? FieldValue::doubleValue(*number) : FieldValue::absent();
}

} // namespace

FolderShopStore::FolderShopStore(RecordStore& store, std::string runDirectory)
    : store_(store), runDirectory_(std::move(runDirectory))
{
}

// A null key lists every record; otherwise only the records RecordHoldsKey accepts, in the order
// the scan visits them.
StoreResult<std::vector<ProductRow>> FolderShopStore::rowsWhere(const std::string* key)
{
    using Result = StoreResult<std::vector<ProductRow>>;
    // The scan reads the count itself; a table it cannot count would look empty.
    store_.RecordCount();
    // A nonzero error after the count fails the whole listing instead of returning a partial or
    // empty vector.
    if (const int code = store_.LastErrorCode())
        return storeFailure<std::vector<ProductRow>>(code);
    std::vector<ProductRow> rows;
    scanRecords(store_, [&](int, const RecordRef& record) {
        if (!key || RecordHoldsKey(record, *key))
            rows.push_back(rowOf(record));
    });
    return Result::success(std::move(rows));
}

StoreResult<std::vector<ProductRow>> FolderShopStore::allRows()
{
    return rowsWhere(nullptr);
}

StoreResult<ProductRow> FolderShopStore::row(int32_t bookmark)
{
    // The bookmark cannot be reached: with no error code the product is NotFound, with one the
    // store Failed; both carry the modify-target text.
    if (!store_.GoToBookmark(bookmark)) {
        const int code = store_.LastErrorCode();
        return StoreResult<ProductRow>::failure(code != 0 ? StoreStatus::Failed : StoreStatus::NotFound,
                                                ModifyTargetGoneText(code));
    }
    // Reading the fields can fail after a successful move, so the error code is checked once all
    // six are read.
    ProductRow found = rowOf(RecordRef(store_, nullptr));
    if (const int code = store_.LastErrorCode())
        return storeFailure<ProductRow>(code);
    return StoreResult<ProductRow>::success(std::move(found));
}

StoreResult<std::vector<ProductRow>> FolderShopStore::search(const std::string& key)
{
    return rowsWhere(&key);
}

StoreResult<int32_t> FolderShopStore::add(const NewProduct& product)
{
    // Bookmark 0 is passed as the record to skip, so every stored record takes part in the
    // duplicate scan.
    if (HasDuplicateProduct(store_, InputDuplicateKey(product.name, product.itemNumber), 0))
        return StoreResult<int32_t>::failure(StoreStatus::Duplicate, DuplicateProductText());
    std::vector<FieldValue> values(ProductFieldCount);
    values[NameField] = FieldValue::text(product.name);
    values[ItemNumberField] = FieldValue::text(product.itemNumber);
    values[UnitPriceField] = FieldValue::doubleValue(product.price);
    values[UnitField] = FieldValue::text(product.unit);
    // The stock is handed over as a double value, like the price.
    values[StockField] = FieldValue::doubleValue(product.stock);
    values[RemarksField] = FieldValue::text(product.remarks);
    if (!store_.AddRecord(values))
        return storeFailure<int32_t>(store_.LastErrorCode());
    // The new product's bookmark is whatever the store reports as current right after the add.
    return StoreResult<int32_t>::success(store_.GetBookmark());
}

StoreResult<> FolderShopStore::modify(int32_t bookmark, const ProductChange& change)
{
    // Found before anything is compared, and again before the write: the duplicate scan moves
    // the current record.
    auto findTarget = [&]() -> std::optional<StoreResult<>> {
        if (store_.GoToBookmark(bookmark))
            return std::nullopt;
        const int code = store_.LastErrorCode();
        return StoreResult<>::failure(code != 0 ? StoreStatus::Failed : StoreStatus::NotFound, ModifyTargetGoneText(code));
    };
    if (auto gone = findTarget())
        return *gone;
    // Only a new name or item number can create a duplicate. A change of price, unit, stock or
    // remarks alone skips the scan and writes at once.
    if (change.name || change.itemNumber) {
        // A stored text that cannot be read must not be compared as empty.
        int code = 0;
        auto stored = [&](ProductField field) {
            const std::string text = ValueToText(store_.ReadField(fieldNumber(field)));
            // Keeps the first nonzero code, so a failing item-number read cannot hide an earlier
            // failing name read.
            code = code ? code : store_.LastErrorCode();
            return text;
        };
        const std::string name = change.name ? *change.name : stored(NameField);
        const std::string item = change.itemNumber ? *change.itemNumber : stored(ItemNumberField);
        if (code != 0)
            return storeFailure(code);
        // The key mixes new and stored values. For example, renaming bookmark 7 while keeping its
        // item number compares the new name with 7's stored item number against every record
        // except 7 itself.
        if (HasDuplicateProduct(store_, InputDuplicateKey(name, item), bookmark))
            return StoreResult<>::failure(StoreStatus::Duplicate, DuplicateProductText());
        if (auto gone = findTarget())
            return *gone;
    }
    std::vector<FieldValue> values(ProductFieldCount);
    values[NameField] = textOf(change.name);
    values[ItemNumberField] = textOf(change.itemNumber);
    values[UnitPriceField] = numberOf(change.price);
    values[UnitField] = textOf(change.unit);
    values[StockField] = numberOf(change.stock);
    values[RemarksField] = textOf(change.remarks);
    // Fields left unset in change are passed as absent values.
    if (!store_.ModifyRecord(values))
        return storeFailure(store_.LastErrorCode());
    return StoreResult<>::success(true);
}

StoreResult<> FolderShopStore::remove(int32_t bookmark)
{
    // Not found with no code is NotFound; found but failing to delete (nonzero code) is Failed.
    const ProductRemoval removal = RemoveProductRecord(store_, bookmark);
    if (!removal.found)
        return StoreResult<>::failure(removal.code != 0 ? StoreStatus::Failed : StoreStatus::NotFound,
                                      ProductNotFoundText(removal));
    if (removal.code != 0)
        return storeFailure(removal.code);
    return StoreResult<>::success(true);
}

StoreResult<int32_t> FolderShopStore::sell(const Sale& sale)
{
    // A day that yields no file name is refused before anything touches the stock or the day
    // files.
    const std::string name = DayText::FileName(sale.day);
    if (name.empty())
        return StoreResult<int32_t>::failure(StoreStatus::Failed, InvalidSaleDayText());
    const SaleTexts& t = sale.texts;
    // RecordSale drives the stock change and calls this back to append the line with the sale's
    // five texts and the intent record it passes in.
    const SaleRecording recording = RecordSale(store_, runDirectory_, sale.bookmark, sale.quantity, [&](SaleIntent* intent) {
        return AppendSalesLineTo(runDirectory_, name, t[0], t[1], t[2], t[3], t[4], intent);
    });
    switch (recording.outcome) {
    case SaleRecording::Recorded:
        return StoreResult<int32_t>::success(recording.stockAfter);
    // A product that vanished is NotFound only when no store error came with it; every other
    // outcome falls through to Failed.
    case SaleRecording::ProductGone:
        if (recording.code == 0)
            return StoreResult<int32_t>::failure(StoreStatus::NotFound, SaleRecordingText(recording));
        break;
    default:
        break;
    }
    return StoreResult<int32_t>::failure(StoreStatus::Failed, SaleRecordingText(recording));
}

StoreResult<std::vector<std::string>> FolderShopStore::days()
{
    std::vector<std::string> days;
    // Each day comes from its file's name, in the order ListSalesDayFiles returns them; listing
    // never fails.
    for (const std::string& file : ListSalesDayFiles(runDirectory_))
        days.push_back(DayOfFileName(file));
    return StoreResult<std::vector<std::string>>::success(std::move(days));
}

StoreResult<DayLines> FolderShopStore::dayLines(const std::string& day)
{
    const std::string name = DayText::FileName(day);
    // A day that yields no file name can have no lines, so it reads as an empty day rather than a
    // failure.
    if (name.empty())
        return StoreResult<DayLines>::success({});
    return StoreResult<DayLines>::success(ReadSalesDay(runDirectory_ + "/" + name));
}

StoreResult<> FolderShopStore::deleteDay(const std::string& day)
{
    const std::string name = DayText::FileName(day);
    // Such a day has no file to delete, so it counts as deleted.
    if (name.empty())
        return StoreResult<>::success(true);
    if (!DeleteSalesDay(runDirectory_, name))
        return storeFailure(OsErrorCode(errno, OsCall::File));
    return StoreResult<>::success(true);
}
