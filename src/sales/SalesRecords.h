// The sales records window without its widgets: the list of recorded days, the sales of the
// selected day with its totals, and deleting a day. Each ShowDay reads the day file afresh.
// Day names are file names (UTF-8); row and label texts are GBK.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Dialogs;
class ShopStore;

// Adds one sales line to a day's totals the way the records window counts them: the quantity
// as a whole number, the amount in double precision stored back as a float.
void AddToDayTotals(int32_t& pieces, float& amount, const std::string& quantityText, const std::string& amountText);

class SalesRecords {
public:
    using Row = std::array<std::string, 5>; // customer, product, unit price, quantity, amount

    // With shared, the days and lines come from that shop store instead of the folder's files;
    // they are named and shown as the files would be.
    SalesRecords(std::string runDirectory, Dialogs& dialogs, ShopStore* shared = nullptr);

    // Lists the days and shows the oldest one, if any.
    void Open();
    // Shows the named day; the empty name shows no day.
    void ShowDay(const std::string& name);
    // Asks, then deletes the selected day's file. The stock is not given back.
    void DeleteDay();

    const std::vector<std::string>& dayFiles() const { return dayFiles_; }
    const std::string& selectedDay() const { return selectedDay_; }
    const std::vector<Row>& rows() const { return rows_; }
    const std::string& totalText() const { return totalText_; }
    bool deleteEnabled() const { return !selectedDay_.empty(); }
    int32_t DayItemCount() const { return dayItemCount_; }
    float DayAmountTotal() const { return dayAmountTotal_; }

private:
    // Rebuilds the day list; a selected day that is gone is no longer selected.
    void ListDayFiles();

    std::string runDirectory_;
    Dialogs& dialogs_;
    ShopStore* shared_ = nullptr;
    std::vector<std::string> dayFiles_;
    std::string selectedDay_;
    std::vector<Row> rows_;
    std::string totalText_;
    int32_t dayItemCount_ = 0;
    float dayAmountTotal_ = 0;
};
