// Only ASCII digits count, so the saved text means the same number whatever the locale.
#include "LowStock.h"

#include <cmath>
#include <limits>

namespace LowStock {

std::optional<int32_t> LevelFromText(const std::string& text)
{
    // Eight characters at most keeps every accepted value within kMaximumLevel, so the
    // accumulation below cannot overflow int32_t; leading zeros pass, so "007" reads as 7.
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    int32_t level = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        level = level * 10 + (c - '0');
    }
    return level;
}

int32_t ComparableStock(double stock)
{
    constexpr int32_t highest = std::numeric_limits<int32_t>::max();
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    // NaN maps above every level LevelFromText can return, so it never counts as low.
    if (std::isnan(stock))
        return highest;
    // For example, 2.3 becomes 3 and is low at level 3, while 3.5 becomes 4 and is not.
    const double whole = std::ceil(stock);
    if (whole >= static_cast<double>(highest))
        return highest;
    if (whole <= static_cast<double>(lowest))
        return lowest;
    return static_cast<int32_t>(whole);
}

std::string LevelText(std::optional<int32_t> level)
{
    return level ? std::to_string(*level) : std::string();
}

} // namespace LowStock
