// The rows of the product list: per row one GBK text per column, the record's Bookmark and its
// stock as a number. Texts stay GBK bytes in one buffer and become QStrings only when a view asks
// for them, so a reload of a large table allocates no object per cell and nothing per visible widget.
// With a low-stock level, low rows name their own text colour; with "only low stock" on as well,
// the model shows just those rows, and every reader of the rows (views, export, report) sees
// exactly the rows shown. Changing either keeps the loaded rows: nothing is read again.
#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class RecordRef;
class RecordStore;
struct ProductRow;

class ProductListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int BookmarkRole = Qt::UserRole;

    explicit ProductListModel(QObject* parent = nullptr);

    // One column per field of the current table, titled with the field's name.
    void createColumns(RecordStore& store);
    // The six columns of the product table the program creates, for rows from a shop store.
    void createStandardColumns();
    // Rows from a shop store, shown as the same fields of a table record would be.
    void loadRows(const std::vector<ProductRow>& products);
    // Every record of the current table, in position order.
    void loadAll(RecordStore& store);
    // The records at the given positions, each read as the current record.
    void loadPositions(RecordStore& store, const std::vector<int>& positions);
    // Appends the store's current record as the last row.
    void appendCurrentRecord(RecordStore& store);

    std::string columnTitle(int column) const;
    std::string cellText(int row, int column) const;
    int32_t rowBookmark(int row) const;
    int rowOfBookmark(int32_t bookmark) const; // -1 when no row has it (0 never names a record)

    // No level: no row is low, and every loaded row is shown whatever lowStockOnly says.
    // Both return true when the shown rows were rebuilt (a model reset, selection lost).
    bool setLowStockLevel(std::optional<int32_t> level);
    std::optional<int32_t> lowStockLevel() const { return lowLevel_; }
    bool setLowStockOnly(bool only);
    bool lowStockOnly() const { return lowOnly_; }
    bool isLowStockRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Cell texts back to back; cell i (row-major) ends at ends[i] and starts where cell i-1 ends.
    struct Rows {
        std::string text;
        std::vector<uint32_t> ends; // 32 bits: a list that needs more would not fit in memory anyway
        std::vector<int32_t> bookmarks;
        std::vector<int32_t> stocks; // LowStock::ComparableStock of each record's stock
    };
    void appendRow(const RecordRef& record, Rows& rows) const;
    void appendRow(const ProductRow& product, Rows& rows) const;
    void replaceRows(Rows rows);
    bool filtering() const { return lowOnly_ && lowLevel_.has_value(); }
    // The loaded row behind a shown row.
    size_t loadedRow(int row) const { return filtering() ? shown_[static_cast<size_t>(row)] : static_cast<size_t>(row); }
    bool loadedRowIsLow(size_t loaded) const;
    void pickShownRows();

    std::vector<std::string> titles_;
    Rows rows_;
    std::optional<int32_t> lowLevel_;
    bool lowOnly_ = false;
    std::vector<uint32_t> shown_; // while filtering: the loaded rows shown, in order
    std::string yuan_; // " 元" after the unit price, as GBK
};
