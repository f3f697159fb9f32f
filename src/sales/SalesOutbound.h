// The sales outbound window without its widgets: the texts of its boxes, the product list row
// the sale is for, and the order in which a confirmed sale reaches the day file and the stock.
// Writing a box through a setter runs that box's text-changed handling, whoever writes it.
// All texts are GBK.
#pragma once

#include "Colour.h"

#include <cstdint>
#include <string>

class Dialogs;
class ProductListAccess;
class RecordStore;
class SalesDayFile;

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
};
