// A sale is recorded in the day file before the stock changes, and the stock only changes once
// the line is safely stored: a stock lowered without its sales line would be a sale nobody
// can find again.
#include "SalesOutbound.h"

#include "Conversions.h"
#include "Dialogs.h"
#include "Gbk.h"
#include "ProductField.h"
#include "ProductListAccess.h"
#include "RecordStore.h"
#include "SalesDayFile.h"

#include <algorithm>
#include <vector>


SalesOutbound::SalesOutbound(RecordStore& store, ProductListAccess& list, SalesDayFile& dayFile, Dialogs& dialogs)
    : store_(store), list_(list), dayFile_(dayFile), dialogs_(dialogs),
      customer_(gbk("零售客户")), quantity_("1")
{
}

void SalesOutbound::PrefillSale()
{
    rememberedRow_ = list_.selectedRow();
    rememberedBookmark_ = list_.rowBookmark(rememberedRow_);
    product_ = list_.cellText(rememberedRow_, listColumn(NameField)) + gbk(" - ") + list_.cellText(rememberedRow_, listColumn(ItemNumberField));
    setPriceText(list_.cellText(rememberedRow_, listColumn(UnitPriceField)));
    // The list's price text already is the amount of the default quantity 1, unit included.
    amount_ = list_.cellText(rememberedRow_, listColumn(UnitPriceField));
}

void SalesOutbound::ComputeAmount()
{
    amount_ = RealToText(TextToNumber(price_) * TextToNumber(quantity_)) + gbk(" 元");
}

void SalesOutbound::CheckQuantity()
{
    const int32_t stock = TextToInteger(list_.cellText(list_.selectedRow(), listColumn(StockField)));
    quantityBackground_ = TextToInteger(quantity_) > stock ? WarningColour : NormalColour;
}

void SalesOutbound::setPriceText(const std::string& text)
{
    price_ = text;
    ComputeAmount();
}

void SalesOutbound::setQuantityText(const std::string& text)
{
    quantity_ = text;
    ComputeAmount();
    CheckQuantity();
}

void SalesOutbound::PriceBoxLeft()
{
    const std::string shown = FloatToText(static_cast<float>(TextToNumber(price_)));
    const std::string replacement = shown == "0" ? std::string() : shown;
    if (replacement != price_)
        setPriceText(replacement);
}

void SalesOutbound::QuantityBoxLeft()
{
    const int32_t value = std::clamp<int32_t>(TextToInteger(quantity_), -32768, 32767);
    const std::string replacement = value == 0 ? std::string() : IntegerToText(value);
    if (replacement != quantity_)
        setQuantityText(replacement);
}

void SalesOutbound::SpinUp()
{
    const int64_t value = int64_t(TextToInteger(quantity_)) + 1;
    setQuantityText(IntegerToText(value >= 1 && value <= 100 ? value : 1));
}

void SalesOutbound::SpinDown()
{
    const int64_t value = int64_t(TextToInteger(quantity_)) - 1;
    setQuantityText(IntegerToText(value >= 1 && value <= 100 ? value : 100));
}

bool SalesOutbound::ConfirmSale()
{
    const int row = list_.selectedRow();
    if (row < 0) {
        // Without a row there is no record to lower; whichever record is current is not it.
        dialogs_.inform(gbk("请先在商品列表中选择要出库的商品！"));
        return false;
    }
    if (!store_.GoToBookmark(list_.rowBookmark(row))) {
        // The record went away (another copy of the program deleted it): same reason as above.
        const int code = store_.LastErrorCode();
        dialogs_.inform(code != 0 ? StoreErrorText(code) : gbk("该商品已不存在，出库未完成！"));
        return false;
    }
    if (!dayFile_.AppendSalesLine(customer_, product_, price_, quantity_, amount_)) {
        dialogs_.inform(gbk("销售记录保存失败，库存未扣减，请检查磁盘后重试！"));
        return false;
    }

    // Another copy of the program selling the same product must not slip its own stock write in
    // between this read and this write: one of the two decrements would be lost.
    bool written = store_.HoldCurrentRecord();
    if (written) {
        const double stock = ValueToReal(store_.ReadField(fieldNumber(StockField)));
        // A failed read gives 0, and writing 0 - quantity would wipe out the real stock.
        written = store_.LastErrorCode() == 0;
        if (written) {
            std::vector<FieldValue> values(fieldNumber(StockField));
            values[StockField] = FieldValue::doubleValue(stock - TextToInteger(quantity_));
            written = store_.ModifyRecord(values);
        }
        store_.ReleaseCurrentRecord(); // leaves LastErrorCode as the read or write set it
    }
    if (written)
        dialogs_.inform(gbk("出库成功！"));
    else
        dialogs_.inform(StoreErrorText(store_.LastErrorCode()));
    list_.reload();
    return true;
}

void SalesOutbound::RestoreSelection()
{
    // The reload after a sale shows the whole table, where the row of a search result names
    // another product; a product that is gone leaves nothing selected.
    if (rememberedRow_ < 0)
        list_.selectRow(rememberedRow_);
    else
        list_.selectBookmark(rememberedBookmark_);
}
