// A sale is recorded in the day file before the stock changes, and the stock only changes once
// the line is safely stored: a stock lowered without its sales line would be a sale nobody
// can find again. An intent file carries the sale across a kill between the two (SaleIntent.h).
#include "SalesOutbound.h"

#include "Conversions.h"
#include "Dialogs.h"
#include "ErrorCodes.h"
#include "Gbk.h"
#include "ProductField.h"
#include "ProductListAccess.h"
#include "RecordStore.h"
#include "SaleIntent.h"
#include "SalesDayFile.h"
#include "ShopStore.h"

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
    SaleRecording recording;
    std::string text;
    if (ShopStore* shared = list_.sharedStore()) {
        // One transaction lowers the stock and stores the line; the day is this till's.
        Sale sale;
        sale.bookmark = list_.rowBookmark(row);
        sale.quantity = static_cast<int32_t>(TextToInteger(quantity_));
        sale.day = DayOfFileName(dayFile_.DayFileName());
        sale.texts = {customer_, product_, price_, quantity_, amount_};
        const StoreResult<int32_t> sold = shared->sell(sale);
        recording.outcome = sold.ok() ? SaleRecording::Recorded : SaleRecording::StoreFailed;
        text = sold.ok() ? SaleRecordingText(recording) : sold.error;
    } else {
        recording = RecordSale(store_, dayFile_.runDirectory(), list_.rowBookmark(row), TextToInteger(quantity_),
                               [this](SaleIntent* intent) {
            return dayFile_.AppendSalesLine(customer_, product_, price_, quantity_, amount_, intent);
        });
        text = SaleRecordingText(recording);
    }
    if (recording.outcome == SaleRecording::Recorded && successNotice_)
        successNotice_(text);
    else
        dialogs_.inform(text);
    if (recording.closesWindow())
        list_.reload();
    return recording.closesWindow();
}

SaleRecording RecordSale(RecordStore& store, const std::string& runDirectory, int32_t bookmark, int64_t delta,
                         const std::function<bool(SaleIntent*)>& appendLine)
{
    // A sale of this product that a dead copy left half-done is settled first; one that dies
    // while this copy waits for the record is found once the record is held.
    double stock = 0;
    for (int attempt = 0;; ++attempt) {
        SettleInterruptedSales(store, runDirectory);
        if (!store.GoToBookmark(bookmark)) {
            // The record went away (another copy of the program deleted it).
            return {SaleRecording::ProductGone, store.LastErrorCode()};
        }
        if (!store.HoldCurrentRecord())
            break;
        if (attempt < 3 && HasInterruptedSale(runDirectory, bookmark)) {
            store.ReleaseCurrentRecord();
            continue;
        }
        stock = ValueToReal(store.ReadField(fieldNumber(StockField)));
        // A failed read gives 0, and writing 0 - quantity would wipe out the real stock.
        if (store.LastErrorCode() != 0)
            store.ReleaseCurrentRecord(); // leaves LastErrorCode as the read set it
        break;
    }
    if (store.LastErrorCode() != 0)
        return {SaleRecording::StoreFailed, store.LastErrorCode()};
    SaleIntent intent(runDirectory, bookmark, delta, stock);
    if (!appendLine(&intent)) {
        store.ReleaseCurrentRecord();
        return {SaleRecording::LineNotStored};
    }

    std::vector<FieldValue> values(fieldNumber(StockField));
    values[StockField] = FieldValue::doubleValue(stock - double(delta));
    bool written = intent.markWriting();
    if (written) {
        saleSteps::reach(saleSteps::WriteMarked);
        written = store.ModifyRecord(values);
    }
    if (written) {
        saleSteps::reach(saleSteps::StockWritten);
        // Durable before the success message: after a power cut the stock or the intent still
        // carries this sale.
        written = store.FlushTable();
    }
    if (!written) {
        // The line is stored; the stock follows as soon as the table takes the write again,
        // before the next sale or at the next start.
        // A refused intent update leaves the store without a code of its own: the disk failed.
        const int code = store.LastErrorCode() != 0 ? store.LastErrorCode() : int(StoreError::HardwareFault);
        intent.abandon();
        store.ReleaseCurrentRecord();
        return {SaleRecording::StockNotWritten, code};
    }
    saleSteps::reach(saleSteps::StockSynced);
    intent.markStockWritten();
    intent.remove();
    saleSteps::reach(saleSteps::IntentRemoved);
    store.ReleaseCurrentRecord();
    return {SaleRecording::Recorded, 0, RealToInteger(stock - double(delta))};
}

std::string SaleRecordingText(const SaleRecording& recording)
{
    switch (recording.outcome) {
    case SaleRecording::Recorded:
        return gbk("出库成功！");
    case SaleRecording::ProductGone:
        return recording.code != 0 ? StoreErrorText(recording.code) : gbk("该商品已不存在，出库未完成！");
    case SaleRecording::LineNotStored:
        return gbk("销售记录保存失败，库存未扣减，请检查磁盘后重试！");
    case SaleRecording::StoreFailed:
    case SaleRecording::StockNotWritten:
        break;
    }
    return StoreErrorText(recording.code);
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
