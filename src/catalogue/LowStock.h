// The low-stock level: one whole number for the shop, or none. A product whose stock is at or
// under the level is low. "None" is its own state, never 0, which is a level like any other
// (out of stock, or sold below zero). The level is kept as plain decimal text wherever it is saved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace LowStock {

// Where the level is kept among the shop's settings.
inline constexpr const char* kOptionKey = "low_stock";
// The highest level the settings window offers.
inline constexpr int32_t kMaximumLevel = 99999999;

// The level written as text, or none for text that is not a decimal whole number from 0 to
// kMaximumLevel (signs, blanks, fractions and other digits included), so a damaged value
// leaves the feature off instead of marking a surprising set of products.
std::optional<int32_t> LevelFromText(const std::string& text);
// The text LevelFromText reads back; empty without a level.
std::string LevelText(std::optional<int32_t> level);

// A stock as it meets any level: levels are whole numbers, so the smallest whole number at or
// above the stock is low exactly when the stock is. Half the room of the stock itself in a list
// of every product. Beyond 32 bits it saturates, which judges alike against every level; not a
// number is never low.
int32_t ComparableStock(double stock);
inline bool IsLow(int32_t comparableStock, int32_t level) { return comparableStock <= level; }

} // namespace LowStock
