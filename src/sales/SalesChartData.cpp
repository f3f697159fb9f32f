// Days are read newest first so that a year of files costs only the days that are shown.
#include "SalesChartData.h"

#include "SalesDayFile.h"
#include "SalesRecords.h"
#include "ShopStore.h"

#include <algorithm>

SalesChartData::SalesChartData(const std::string& runDirectory, ShopStore* shared)
{
    std::vector<std::string> names;
    if (shared) {
        // A store that cannot answer shows no bars; the records window says why.
        for (const std::string& day : shared->days().value)
            names.push_back(DayFileNameOf(day));
    } else {
        names = ListSalesDayFiles(runDirectory);
    }
    for (auto name = names.rbegin(); name != names.rend() && int(days_.size()) < MaxDays; ++name) {
        const std::vector<std::vector<std::string>> lines = shared ? shared->dayLines(DayOfFileName(*name)).value
                                                                   : ReadSalesDay(runDirectory + "/" + *name);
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
