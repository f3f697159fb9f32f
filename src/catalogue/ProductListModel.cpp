// Row texts follow the shop's reading of a product: texts as stored, the unit price with
// " 元" after it, numbers written by the shared conversion rules.
#include "ProductListModel.h"

#include "Conversions.h"
#include "Gbk.h"
#include "RecordScan.h"
#include "RecordStore.h"

#include <algorithm>

namespace {
constexpr int kPriceField = 3;
}

ProductListModel::ProductListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ProductListModel::createColumns(RecordStore& store)
{
    std::vector<std::string> titles;
    const int fields = store.FieldCount();
    for (int field = 1; field <= fields; ++field)
        titles.push_back(store.FieldName(field));
    beginResetModel();
    titles_ = std::move(titles);
    cells_.clear();
    bookmarks_.clear();
    endResetModel();
}

void ProductListModel::appendRow(const RecordRef& record, std::vector<std::string>& cells,
                                 std::vector<int32_t>& bookmarks) const
{
    static const std::string yuan = gbk(" 元");
    bookmarks.push_back(record.bookmark());
    const int fields = static_cast<int>(titles_.size());
    for (int field = 1; field <= fields; ++field) {
        std::string text = ValueToText(record.field(field));
        if (field == kPriceField)
            text += yuan;
        cells.push_back(std::move(text));
    }
}

void ProductListModel::replaceRows(std::vector<std::string> cells, std::vector<int32_t> bookmarks)
{
    beginResetModel();
    cells_ = std::move(cells);
    bookmarks_ = std::move(bookmarks);
    endResetModel();
}

void ProductListModel::loadAll(RecordStore& store)
{
    std::vector<std::string> cells;
    std::vector<int32_t> bookmarks;
    const int expected = std::max(0, store.RecordCount());
    cells.reserve(static_cast<size_t>(expected) * titles_.size());
    bookmarks.reserve(expected);
    scanRecords(store, [&](int, const RecordRef& record) { appendRow(record, cells, bookmarks); });
    replaceRows(std::move(cells), std::move(bookmarks));
}

void ProductListModel::loadPositions(RecordStore& store, const std::vector<int>& positions)
{
    std::vector<std::string> cells;
    std::vector<int32_t> bookmarks;
    for (int position : positions) {
        store.GoToRecord(position);
        appendRow(RecordRef(store, nullptr), cells, bookmarks);
    }
    replaceRows(std::move(cells), std::move(bookmarks));
}

void ProductListModel::appendCurrentRecord(RecordStore& store)
{
    std::vector<std::string> cells;
    std::vector<int32_t> bookmarks;
    appendRow(RecordRef(store, nullptr), cells, bookmarks);
    const int row = rowCount();
    beginInsertRows({}, row, row);
    cells_.insert(cells_.end(), std::make_move_iterator(cells.begin()), std::make_move_iterator(cells.end()));
    bookmarks_.push_back(bookmarks.front());
    endInsertRows();
}

std::string ProductListModel::columnTitle(int column) const
{
    return column >= 0 && column < columnCount() ? titles_[column] : std::string();
}

std::string ProductListModel::cellText(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return cells_[static_cast<size_t>(row) * titles_.size() + column];
}

int32_t ProductListModel::rowBookmark(int row) const
{
    return row >= 0 && row < rowCount() ? bookmarks_[row] : 0;
}

int ProductListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(bookmarks_.size());
}

int ProductListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return toQString(cellText(index.row(), index.column()));
    if (role == BookmarkRole)
        return rowBookmark(index.row());
    return {};
}

QVariant ProductListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return toQString(columnTitle(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ProductListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
