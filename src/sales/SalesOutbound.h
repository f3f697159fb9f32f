// The sales outbound window without its widgets: the texts of its boxes, the product list row
// the sale is for, and the order in which a confirmed sale reaches the day file and the stock.
// Writing a box through a setter runs that box's text-changed handling, whoever writes it.
// All texts are GBK.
#pragma once

#include "Colour.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class Dialogs;
class ProductListAccess;
class RecordStore;
class SaleIntent;
class SalesDayFile;

// What recording one sale in the folder came to.
struct SaleRecording {
    enum Outcome {
        Recorded,        // line stored, stock lowered and durable
        ProductGone,     // no record with the bookmark (code 0) or the search failed (code): nothing written
        StoreFailed,     // the stock could not be held or read: nothing written
        LineNotStored,   // the day file refused the line: nothing written
        StockNotWritten, // the line is stored; the stock follows from the intent, before the next sale or at the next start
    };
    Outcome outcome = Recorded;
    int code = 0;          // the store's code for ProductGone, StoreFailed and StockNotWritten
    int32_t stockAfter = 0; // for Recorded

    bool closesWindow() const { return outcome == Recorded || outcome == StockNotWritten; }
};

// Records a sale of `quantity` of the product with `bookmark` in the current table: the line
// through appendLine (which must write and sync the intent it gets before the day changes), then
// the stock. The record is held from reading the stock to writing it back, so another copy
// selling the same product cannot slip its own write in between.
SaleRecording RecordSale(RecordStore& store, const std::string& runDirectory, int32_t bookmark, int64_t quantity,
                         const std::function<bool(SaleIntent*)>& appendLine);
// The message for an outcome (GBK).
std::string SaleRecordingText(const SaleRecording& recording);

class SalesOutbound {
public:
    // Background colours of QuantityBox.
    static constexpr Colour WarningColour{255, 0, 0};  // red: more than the shown stock
    static constexpr Colour NormalColour = kWhiteColour;

    SalesOutbound(RecordStore& store, ProductListAccess& list, SalesDayFile& dayFile, Dialogs& dialogs);

    void PrefillSale();      // when the window has been created
    void ComputeAmount();
    void CheckQuantity();
    // Records the sale and reloads the list. True when the window should now close; false when
    // nothing was recorded and the user may correct the cause and try again.
    bool ConfirmSale();
    void RestoreSelection(); // when the window goes away, however it was closed
    // A recorded sale is told through notice (GBK text) instead of a message box, which would
    // take the keys meant for the next sale; every other outcome still shows its box.
    void setSuccessNotice(std::function<void(const std::string&)> notice) { successNotice_ = std::move(notice); }

    void setCustomerText(const std::string& text) { customer_ = text; }
    void setPriceText(const std::string& text);
    void setQuantityText(const std::string& text);
    void setAmountText(const std::string& text) { amount_ = text; }

    // Input rules run when a box loses the focus.
    void PriceBoxLeft();
    void QuantityBoxLeft();
    // QuantitySpinner arrows: step by one, wrapping within 1..100.
    void SpinUp();
    void SpinDown();

    const std::string& customerText() const { return customer_; }
    const std::string& productText() const { return product_; }
    const std::string& priceText() const { return price_; }
    const std::string& quantityText() const { return quantity_; }
    const std::string& amountText() const { return amount_; }
    Colour quantityBackground() const { return quantityBackground_; }
    int rememberedRow() const { return rememberedRow_; }

private:
    RecordStore& store_;
    ProductListAccess& list_;
    SalesDayFile& dayFile_;
    Dialogs& dialogs_;

    std::string customer_;
    std::string product_;
    std::string price_;
    std::string quantity_;
    std::string amount_;
    Colour quantityBackground_ = NormalColour;
    int rememberedRow_ = -1;
    int32_t rememberedBookmark_ = 0; // the product of the remembered row, found again after a reload
    std::function<void(const std::string&)> successNotice_;
};
