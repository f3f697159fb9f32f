// The figures behind the sales chart: the last days that have sales, each with its pieces and
// amount counted exactly as the records window counts that day. Read once, when made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ShopStore;

class SalesChartData {
public:
    struct Day {
        std::string name; // the day file's name, e.g. 2016-05-01.jl (UTF-8)
        int32_t pieces = 0;
        float amount = 0;
    };

    static constexpr int MaxDays = 30;

    // Reads the day files of runDirectory (UTF-8 path, no trailing "/"). Days whose file holds
    // no sales line are left out; of the rest the last MaxDays by name, oldest first.
    // With shared, the days come from that shop store instead of the folder's files.
    explicit SalesChartData(const std::string& runDirectory, ShopStore* shared = nullptr);

    const std::vector<Day>& days() const { return days_; }

private:
    std::vector<Day> days_;
};
