// One GBK text file per day of sales, named by the local date (2016-05-01.jl). Every append
// replaces the whole file atomically while holding a lock on the directory, so neither a crash
// nor a second running copy can cut the file or lose a sale that was reported as stored.
#pragma once

#include "Clock.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class SaleIntent;

inline constexpr std::string_view FieldMark = "qwerdesfd"; // ends every field of a sales line

// The layouts of ClockText. A value outside the four reads as DateAndMinute.
enum class ClockKind : int {
    DateAndMinute = 0, // 2016-05-01 09:07
    Minute = 1,        // 09:07
    Date = 2,          // 2016-05-01
    DateAndSecond = 3, // 2016-05-01 09:07:03
};

std::string ClockText(const LocalDateTime& time, ClockKind kind);
std::string ClockText(const Clock& clock, ClockKind kind);

class SalesDayFile {
public:
    // runDirectory: a file-system path (UTF-8), without a trailing slash. The file calls of an
    // append go through FileCalls.h, so a test can make one of them fail.
    SalesDayFile(std::string runDirectory, const Clock& clock);

    const std::string& runDirectory() const { return runDirectory_; }
    std::string DayFileName() const; // today's name, e.g. 2016-05-01.jl

    // Adds one sale to today's file. False when the line is not safely on disk; then the file
    // still holds exactly what it held before. A day file that cannot be read, or that holds a
    // zero byte, is left alone rather than overwritten with the new line only. Temporary files
    // that appends killed part-way left in the directory are removed.
    // Not a regular file under the day's name (a FIFO, a device) counts as unreadable, and is
    // found out without blocking. With `intent`, the intent is written and synced under the
    // lock before the day is replaced, marked once the line is in place, and removed when the
    // append fails.
    bool AppendSalesLine(const std::string& customer, const std::string& product, const std::string& unitPrice,
                         const std::string& quantity, const std::string& amount, SaleIntent* intent = nullptr);

private:
    std::string runDirectory_;
    const Clock& clock_;
};

// AppendSalesLine for the day file `name` (e.g. 2016-05-01.jl) that the caller chose, for a
// store whose day comes with the sale instead of from a clock.
bool AppendSalesLineTo(const std::string& runDirectory, const std::string& name,
                       const std::string& customer, const std::string& product, const std::string& unitPrice,
                       const std::string& quantity, const std::string& amount, SaleIntent* intent = nullptr);

// The day files in the run directory, by name: regular files only (a link counts as what it
// points to), so no directory, hidden file, dangling link, FIFO or device is ever listed.
std::vector<std::string> ListSalesDayFiles(const std::string& runDirectory);

// A day's file name from its day ("2016-05-01" -> "2016-05-01.jl"), and back.
std::string DayFileNameOf(const std::string& day);
std::string DayOfFileName(const std::string& fileName);

// Removes the day file `name` (e.g. 2016-05-01.jl) from the run directory under the same lock
// as appends, so an append of another running copy cannot put the deleted day back. False when
// the file is still there.
bool DeleteSalesDay(const std::string& runDirectory, const std::string& name);

// Takes the directory lock of appends and decides the sales that dead copies left (SaleIntent.h).
void LockAndDecideInterruptedSales(const std::string& runDirectory);

// Runs `work` under the directory lock of appends: no day file is added, replaced or deleted by
// any running copy meanwhile. Best effort where the file system has no flock, as for appends.
void WhileDayFilesLocked(const std::string& runDirectory, const std::function<void()>& work);

// The lines of one day file in file order, each split at the field marks; empty lines are
// skipped. A missing or unreadable file, or one that is not a regular file, gives no lines
// (without blocking on a FIFO).
std::vector<std::vector<std::string>> ReadSalesDay(const std::string& path);
