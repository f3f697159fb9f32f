// The rows of the product list: per row one GBK text per column and the record's Bookmark.
// Texts stay GBK bytes in one buffer and become QStrings only when a view asks for them, so a
// reload of a large table allocates no object per cell and nothing per visible widget.
#pragma once

#include <QAbstractTableModel>

#include <cstdint>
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
    };
    void appendRow(const RecordRef& record, Rows& rows) const;
    void appendRow(const ProductRow& product, Rows& rows) const;
    void replaceRows(Rows rows);

    std::vector<std::string> titles_;
    Rows rows_;
    std::string yuan_; // " 元" after the unit price, as GBK
};
