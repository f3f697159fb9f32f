// The shared rules, each a thin use of the folder store's own text and number helpers.
#include "ShopRules.h"

#include "Conversions.h"
#include "FolderCodec.h"
#include "Gbk.h"
#include "ProductDeletion.h"
#include "ProductEditor.h"
#include "SalesOutbound.h"

std::string InputDuplicateKey(const std::string& name, const std::string& itemNumber)
{
    // Compared as the product would be kept: the same long name entered twice is a duplicate.
    return TrimSpaces(StoredText(name)) + TrimSpaces(StoredText(itemNumber));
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

std::string DuplicateProductText()
{
    return gbk("该商品已存在，请勿重复添加！");
}

std::string InvalidSaleDayText()
{
    return gbk("销售日期无效！");
}

std::string SaleProductGoneText()
{
    return SaleRecordingText({SaleRecording::ProductGone, 0});
}

std::string ModifyProductGoneText()
{
    return ModifyTargetGoneText(0);
}

std::string RemoveProductGoneText()
{
    return ProductNotFoundText({false, 0});
}
