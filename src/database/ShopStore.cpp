// The shared rules, each a thin use of the folder store's own text and number helpers.
#include "ShopStore.h"

#include "Conversions.h"
#include "FolderCodec.h"

std::string InputDuplicateKey(const std::string& name, const std::string& itemNumber)
{
    return TrimSpaces(name) + TrimSpaces(itemNumber);
}

bool KeyOccursIn(const ProductRow& row, const std::string& key)
{
    return FindText(row.name, key, 1, true) != -1 || FindText(row.itemNumber, key, 1, true) != -1;
}

std::string StoredText(const std::string& text)
{
    const std::string upToZero = text.substr(0, text.find('\0'));
    return upToZero.substr(0, FolderCodec::kTextWidth);
}

int32_t StockAfterSale(int32_t stock, int32_t quantity)
{
    return RealToInteger(ValueToReal(FieldValue::intValue(stock)) - quantity);
}
