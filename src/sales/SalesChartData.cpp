// Days are read newest first so that a year of files costs only the days that are shown.
#include "SalesChartData.h"

#include "SalesDayFile.h"
#include "SalesRecords.h"

#include <algorithm>

SalesChartData::SalesChartData(const std::string& runDirectory)
{
    const std::vector<std::string> names = ListSalesDayFiles(runDirectory);
    for (auto name = names.rbegin(); name != names.rend() && int(days_.size()) < MaxDays; ++name) {
        const std::vector<std::vector<std::string>> lines = ReadSalesDay(runDirectory + "/" + *name);
        if (lines.empty())
            continue;
        Day day{*name};
        static const std::string none;
        for (const std::vector<std::string>& fields : lines)
            AddToDayTotals(day.pieces, day.amount, fields.size() > 3 ? fields[3] : none,
                           fields.size() > 4 ? fields[4] : none);
        days_.push_back(std::move(day));
    }
    std::reverse(days_.begin(), days_.end());
}
