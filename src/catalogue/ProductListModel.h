// The rows of the product list: per row one GBK text per column and the record's Bookmark.
// Texts stay GBK bytes here and become QStrings only when a view asks for them, so a reload
// of a large table costs one string per cell and nothing per visible widget.
#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <string>
#include <vector>

class RecordRef;
class RecordStore;

class ProductListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int BookmarkRole = Qt::UserRole;

    explicit ProductListModel(QObject* parent = nullptr);

    // One column per field of the current table, titled with the field's name.
    void createColumns(RecordStore& store);
    // Every record of the current table, in position order.
    void loadAll(RecordStore& store);
    // The records at the given positions, each read as the current record.
    void loadPositions(RecordStore& store, const std::vector<int>& positions);
    // Appends the store's current record as the last row.
    void appendCurrentRecord(RecordStore& store);

    std::string columnTitle(int column) const;
    std::string cellText(int row, int column) const;
    int32_t rowBookmark(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void appendRow(const RecordRef& record, std::vector<std::string>& cells, std::vector<int32_t>& bookmarks) const;
    void replaceRows(std::vector<std::string> cells, std::vector<int32_t> bookmarks);

    std::vector<std::string> titles_;
    std::vector<std::string> cells_; // row-major, titles_.size() per row
    std::vector<int32_t> bookmarks_;
};
