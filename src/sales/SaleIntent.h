// A sale in progress, kept on disk so a kill cannot leave a stored sales line without its stock
// change, or a stock change without its line. Before the day file is replaced, the selling copy
// writes and syncs a small hidden intent file (".sale-<pid>-<n>.intent", never listed as a day):
// the product's bookmark, the quantity as a change of stock, the day file, its size before the
// line, and the stock read under the record hold. Its owner keeps an flock on it while alive and
// removes it itself. An intent whose lock is free belongs to a copy that died; others settle it:
// line not stored -> dropped, line stored -> the quantity taken off the stock exactly once.
#pragma once

#include <cstdint>
#include <string>

class RecordStore;

// The points of a sale a test can stop it at (SIGKILL in a child), in the order they are passed.
namespace saleSteps {
enum Step : int {
    IntentWritten = 1,   // intent synced, day file untouched
    DayRenamed,          // line in place, intent not yet marked
    LineMarked,          // intent says the line is stored
    WriteMarked,         // intent says the stock write is under way
    StockWritten,        // stock lowered, not yet synced
    StockSynced,         // stock durable, intent not yet marked
    IntentMarked,        // intent says the stock is written
    IntentRemoved,       // sale complete, record still held
    SettleStockWritten,  // a settling copy lowered a dead copy's stock, intent not yet marked
};
extern void (*reached)(int step); // tests only; nullptr in the program
inline void reach(int step)
{
    if (reached)
        reached(step);
}
} // namespace saleSteps

class SaleIntent {
public:
    SaleIntent(std::string runDirectory, int64_t bookmark, int64_t delta, double stockBefore);
    ~SaleIntent(); // releases the lock; the file stays unless remove() ran
    SaleIntent(const SaleIntent&) = delete;
    SaleIntent& operator=(const SaleIntent&) = delete;

    // Under the day files' directory lock, before the day is replaced. sizeBefore: −1 for no file.
    bool write(const std::string& dayName, int64_t sizeBefore);
    void markLineStored();
    bool markWriting(); // synced; false when the intent cannot be updated, and nothing was written
    void markStockWritten();
    void remove();  // the sale is settled (or was never recorded)
    void abandon(); // leaves the intent to be settled by whoever comes next, this copy included

private:
    std::string runDirectory_;
    std::string path_;
    int64_t bookmark_;
    int64_t delta_;
    double stockBefore_;
    std::string dayName_;
    int64_t sizeBefore_ = -1;
    int fd_ = -1;
};

// Under the directory lock of day-file appends (held by the caller): decides, for every intent
// of a dead copy, whether its line reached the day file. Appends and deletions of days run this
// first, so a day file's size still is what the dead copy left when it is compared.
void DecideInterruptedSales(const std::string& runDirectory);

// Whether an intent names this product (or cannot be read). While the caller holds the product's
// record, such an intent can only be a dead copy's: no live sale of it is under way.
bool HasInterruptedSale(const std::string& runDirectory, int64_t bookmark);

// Whether any intent file is in the run directory: a sale under way, or one a dead copy left.
bool AnyInterruptedSale(const std::string& runDirectory);

// Settles the intents of dead copies in the current table of `store`: at start and before each
// sale. Returns how many stock changes it made; a sale it cannot settle now stays for later.
int SettleInterruptedSales(RecordStore& store, const std::string& runDirectory);
