// The rules both shop stores share, so they cannot drift apart: the duplicate key, the search
// rule, what a stored text keeps, the stock after a sale, and the texts both stores give.
#pragma once

#include "ShopStore.h"

#include <cstdint>
#include <string>

// The rules both stores share, so they cannot drift apart.
// The editor's duplicate key of an input: trimmed name followed directly by trimmed item number,
// each first kept as a stored text is (StoredText).
std::string InputDuplicateKey(const std::string& name, const std::string& itemNumber);
// The search rule: key occurs in the name or the item number (FindText, ASCII case folded,
// at character boundaries only; '%' and '_' are plain bytes).
bool KeyOccursIn(const ProductRow& row, const std::string& key);
// What a folder table gives back for a stored text: up to a zero byte, at most 20 bytes.
std::string StoredText(const std::string& text);
// The stock after selling quantity, as the folder's sale writes it.
int32_t StockAfterSale(int32_t stock, int32_t quantity);

// The texts both stores give (GBK), each the folder windows' own words.
std::string DuplicateProductText();
std::string InvalidSaleDayText();
// NotFound of sell, modify and remove, as the outbound window, the editor and the deletion say it.
std::string SaleProductGoneText();
std::string ModifyProductGoneText();
std::string RemoveProductGoneText();
