// Every save reads the file first, so settings another window wrote meanwhile are kept.
#include "LowStockSetting.h"

#include "Gbk.h"
#include "LowStock.h"
#include "ShopSettings.h"

namespace LowStockSetting {

std::optional<int32_t> Read(const std::string& runDirectory)
{
    // The read's problem is not checked here: a file read badly gives whatever settings it
    // yielded, and LevelFromText decides which option text means no level.
    return LowStock::LevelFromText(ShopSettingsFile::Read(runDirectory).settings.option(LowStock::kOptionKey));
}

std::string Save(const std::string& runDirectory, std::optional<int32_t> level)
{
    const std::string notKept = gbk("库存预警设置只在本次运行中有效，没有保存：");
    ShopSettingsRead read = ShopSettingsFile::Read(runDirectory);
    // Returning before the write keeps a file that was not read cleanly from being replaced by
    // this one option.
    if (!read.problem.empty())
        return notKept + read.problem;
    read.settings.setOption(LowStock::kOptionKey, LowStock::LevelText(level));
    const StoreResult<> written = ShopSettingsFile::Write(runDirectory, read.settings);
    return written.ok() ? std::string() : notKept + written.error;
}

} // namespace LowStockSetting
