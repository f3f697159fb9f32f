// The low-stock level as the shop's settings file keeps it: one "low_stock=<level>" line, and
// no line at all without a level, so a shop that never used it has no file on its account.
// A file we could not read cleanly is never written over: its other settings would be lost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace LowStockSetting {

// The level in the run directory's settings; none without a file, a line or a usable value.
std::optional<int32_t> Read(const std::string& runDirectory);
// Keeps the level (removes the line for none). Empty when kept, else why not (GBK).
std::string Save(const std::string& runDirectory, std::optional<int32_t> level);

} // namespace LowStockSetting
