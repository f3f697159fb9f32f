// Totals are added one row at a time in double precision and stored back after each row as a
// 32-bit count and a single-precision amount: the day's amount is a float, like every price.
#include "SalesRecords.h"

#include "Conversions.h"
#include "Dialogs.h"
#include "Gbk.h"
#include "SalesDayFile.h"
#include "ShopStore.h"

#include <algorithm>

// The running count is widened to double before adding, so a sum past the int32 range reaches
// RealToInteger as a real number rather than overflowing in integer arithmetic.
void AddToDayTotals(int32_t& pieces, float& amount, const std::string& quantityText, const std::string& amountText)
{
    pieces = RealToInteger(double(pieces) + TextToInteger(quantityText));
    amount = static_cast<float>(double(amount) + TextToNumber(amountText));
}

// The total text starts as the no-records text, so a caller that reads it before Open sees the
// same text as an empty day.
SalesRecords::SalesRecords(std::string runDirectory, Dialogs& dialogs, ShopStore* shared)
    : runDirectory_(std::move(runDirectory)), dialogs_(dialogs), shared_(shared), totalText_(gbk("无当天销售记录"))
{
}

void SalesRecords::ListDayFiles()
{
    if (shared_) {
        dayFiles_.clear();
        // Store days are turned into file names with DayFileNameOf, so the rest of the class
        // handles both sources by file name; after a failed read the error is shown and whatever
        // days came back are still listed.
        const StoreResult<std::vector<std::string>> days = shared_->days();
        if (!days.ok())
            dialogs_.inform(days.error);
        for (const std::string& day : days.value)
            dayFiles_.push_back(DayFileNameOf(day));
    } else {
        dayFiles_ = ListSalesDayFiles(runDirectory_);
    }
    // This drops a selection whose file has gone, for example the day DeleteDay just removed.
    if (std::find(dayFiles_.begin(), dayFiles_.end(), selectedDay_) == dayFiles_.end())
        selectedDay_.clear();
}

void SalesRecords::Open()
{
    dialogs_.setWaitCursor(true);
    // The selection is cleared before listing, so Open always lands on the first listed day, or on
    // no day when the list is empty.
    selectedDay_.clear();
    ListDayFiles();
    ShowDay(dayFiles_.empty() ? std::string() : dayFiles_.front());
    dialogs_.setWaitCursor(false);
}

void SalesRecords::ShowDay(const std::string& name)
{
    selectedDay_ = name;
    rows_.clear();
    if (!name.empty()) {
        DayLines lines;
        if (shared_) {
            StoreResult<DayLines> read = shared_->dayLines(DayOfFileName(name));
            if (!read.ok())
                dialogs_.inform(read.error);
            lines = std::move(read.value);
        } else {
            lines = ReadSalesDay(runDirectory_ + "/" + name);
        }
        for (const std::vector<std::string>& pieces : lines) {
            Row row;
            // A line with fewer than five pieces leaves the remaining columns empty; pieces beyond
            // the fifth are dropped.
            std::copy_n(pieces.begin(), std::min(pieces.size(), row.size()), row.begin());
            rows_.push_back(row);
        }
    }

    // Totals are rebuilt from zero on every ShowDay, so an empty or unnamed day gives 0 and the
    // no-records text.
    dayItemCount_ = 0;
    dayAmountTotal_ = 0;
    for (const Row& row : rows_) {
        AddToDayTotals(dayItemCount_, dayAmountTotal_, row[3], row[4]);
    }
    totalText_ = rows_.empty()
        ? gbk("无当天销售记录")
        : gbk("该天共售出商品： ") + IntegerToText(dayItemCount_) + gbk(" 件，总金额： ")
              + FloatToText(dayAmountTotal_) + gbk(" 元");
}

void SalesRecords::DeleteDay()
{
    if (selectedDay_.empty())
        return;
    const std::string name = gbk(selectedDay_);
    // The last three characters of the name are cut from the prompt, so "2016-05-01.jl" is asked
    // about as "2016-05-01".
    const std::string shown = TextLeft(name, TextLength(name) - 3);
    if (!dialogs_.confirm(gbk("您确定要删除： ") + shown + gbk(" 的商品记录？"), gbk("删除记录：")))
        return;
    // A file that cannot be deleted simply stays listed; there is nothing more to tell the user.
    if (!shared_) {
        DeleteSalesDay(runDirectory_, selectedDay_);
    } else if (const StoreResult<> deleted = shared_->deleteDay(DayOfFileName(selectedDay_)); !deleted.ok()) {
        dialogs_.inform(deleted.error);
    }
    // After a delete, a removed file is no longer selected and ShowDay shows no day; a file that
    // stayed is read again.
    ListDayFiles();
    ShowDay(selectedDay_);
}
