// Only ASCII digits count, so the saved text means the same number whatever the locale.
#include "LowStock.h"

namespace LowStock {

std::optional<int32_t> LevelFromText(const std::string& text)
{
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

std::string LevelText(std::optional<int32_t> level)
{
    return level ? std::to_string(*level) : std::string();
}

} // namespace LowStock
