// The whole table is scanned even after a first match: a second product with the same item
// number makes the scan ambiguous, and then only the search can show both.
#include "ScanSale.h"

#include "Conversions.h"
#include "ProductField.h"
#include "RecordScan.h"
#include "ShopStore.h"

bool SameItemNumber(const std::string& itemNumber, const std::string& key)
{
    const std::string trimmedItem = TrimSpaces(itemNumber);
    const std::string trimmedKey = TrimSpaces(key);
    // Equal lengths and a match at the first byte: the whole text, from a character boundary.
    return !trimmedKey.empty() && trimmedItem.size() == trimmedKey.size()
        && FindText(trimmedItem, trimmedKey, 1, true) == 1;
}

std::optional<int> ScannedProductPosition(RecordStore& store, const std::optional<std::string>& boxText)
{
    if (!boxText)
        return std::nullopt;
    const std::string key = TrimSpaces(*boxText);
    if (key.empty())
        return std::nullopt;
    std::optional<int> found;
    bool several = false;
    scanRecords(store, [&](int position, const RecordRef& record) {
        if (several)
            return;
        const FieldValue item = record.field(fieldNumber(ItemNumberField));
        if (!SameItemNumber(item.bytes, key))
            return;
        if (found)
            several = true;
        else
            found = position;
    });
    return several ? std::nullopt : found;
}

std::optional<size_t> ScannedProductIndex(const std::vector<ProductRow>& products, const std::optional<std::string>& boxText)
{
    if (!boxText || TrimSpaces(*boxText).empty())
        return std::nullopt;
    std::optional<size_t> found;
    for (size_t i = 0; i < products.size(); ++i) {
        if (!SameItemNumber(products[i].itemNumber, *boxText))
            continue;
        if (found)
            return std::nullopt;
        found = i;
    }
    return found;
}
