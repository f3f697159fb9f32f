// The product store the windows talk to, in whole operations, whichever store holds the shop:
// the folder beside the program or a shared database. Every operation is one step for other
// tills (one transaction on a database) and reports its outcome as a result, never by throwing.
// Texts are GBK bytes exactly as stored; numbers follow the folder table's field types.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One product as the list shows it. bookmark is the record id, the same on both stores.
struct ProductRow {
    int32_t bookmark = 0;
    std::string name;       // GBK, at most 20 bytes, may end inside a character
    std::string itemNumber; // GBK, as name
    std::string unit;       // GBK, as name
    std::string remarks;    // GBK, as name
    float price = 0;
    int32_t stock = 0;

    bool operator==(const ProductRow&) const = default;
};

// A new product as the editor hands it over. The store keeps what a folder table would keep:
// texts up to a zero byte and cut to their first 20 bytes, the price rounded to single
// precision, the stock truncated toward zero and kept in 32 bits (as RealToInteger).
struct NewProduct {
    std::string name;
    std::string itemNumber;
    double price = 0;
    std::string unit;
    double stock = 0;
    std::string remarks;
};

// A change to one product: absent fields stay as they are; present ones are kept as in NewProduct.
struct ProductChange {
    std::optional<std::string> name;
    std::optional<std::string> itemNumber;
    std::optional<double> price;
    std::optional<std::string> unit;
    std::optional<double> stock;
    std::optional<std::string> remarks;
};

// The five texts of a sales line, exactly as the sales window shows them (GBK).
using SaleTexts = std::array<std::string, 5>; // customer, product, unit price, quantity, amount

struct Sale {
    int32_t bookmark = 0;
    int32_t quantity = 0;  // the stock goes down by this (up when negative), wrapping in 32 bits
    std::string day;       // the till's own date, "2016-05-01" (ClockKind::Date), never the server's
    SaleTexts texts;
    std::string till;      // UTF-8 name of the till, for the record only
};

enum class StoreStatus {
    Ok,
    Duplicate, // the editor's duplicate rule refused the product: nothing written
    NotFound,  // no product with that bookmark (another till deleted it): nothing written
    Failed,    // the store could not do it (connection, server, disk): nothing written
};

// The outcome of one operation. error is GBK (the server's own reason converted, behind our
// words), empty when ok; value holds what a read or an add gives back.
template <typename T = bool>
struct StoreResult {
    StoreStatus status = StoreStatus::Ok;
    std::string error;
    T value{};

    bool ok() const { return status == StoreStatus::Ok; }
    static StoreResult success(T v = T{}) { StoreResult r; r.value = std::move(v); return r; }
    static StoreResult failure(StoreStatus s, std::string text) { StoreResult r; r.status = s; r.error = std::move(text); return r; }
    template <typename U>
    static StoreResult failureOf(const StoreResult<U>& other) { return failure(other.status, other.error); }
};

// A day's lines as the sales records read them: each line split at the field marks (normally
// the five texts; a text holding the mark itself gives more pieces, as it would in a day file).
using DayLines = std::vector<std::vector<std::string>>;

class ShopStore {
public:
    virtual ~ShopStore() = default;

    // Every product, ascending bookmark (the folder table's order).
    virtual StoreResult<std::vector<ProductRow>> allRows() = 0;
    // One product by its bookmark; NotFound when no product has it.
    virtual StoreResult<ProductRow> row(int32_t bookmark) = 0;
    // The products whose name or item number holds key by the search rule (KeyOccursIn),
    // ascending bookmark. The caller trims the key; an empty key matches every non-empty text.
    virtual StoreResult<std::vector<ProductRow>> search(const std::string& key) = 0;
    // Adds the product unless DuplicateKey of the input equals that of a stored product; gives
    // the new bookmark. The check and the write are one step against other tills.
    virtual StoreResult<int32_t> add(const NewProduct& product) = 0;
    // Changes one product; when the name or item number is present, the duplicate rule is
    // checked against every other product, with the trimmed result of the change.
    virtual StoreResult<> modify(int32_t bookmark, const ProductChange& change) = 0;
    virtual StoreResult<> remove(int32_t bookmark) = 0;
    // Lowers the stock and records the line, both or neither; gives the new stock.
    virtual StoreResult<int32_t> sell(const Sale& sale) = 0;
    // The days that have lines, ascending ("2016-05-01").
    virtual StoreResult<std::vector<std::string>> days() = 0;
    // One day's lines in the order of sale; a day without lines gives none.
    virtual StoreResult<DayLines> dayLines(const std::string& day) = 0;
    // Removes the day's lines; the stock is not given back. A day without lines is no failure.
    virtual StoreResult<> deleteDay(const std::string& day) = 0;
};
