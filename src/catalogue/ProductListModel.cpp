// Row texts follow the shop's reading of a product: texts as stored, the unit price with
// " 元" after it, numbers written by the shared conversion rules. The stock is kept as it
// compares with a level, taken from the value already decoded for its text.
#include "ProductListModel.h"

#include "Conversions.h"
#include "Gbk.h"
#include "LowStock.h"
#include "ProductField.h"
#include "RecordScan.h"
#include "ShopStore.h"
#include "RecordStore.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {
// Field numbers count from 1, so this names the third field; the shop-row appendRow compares a
// 0-based index plus one against it.
constexpr int kPriceField = 3;
constexpr int kStockField = fieldNumber(StockField);
// A deep red that stays readable on both row shades.
const QColor kLowStockText(200, 0, 0);
}

// The suffix is converted to GBK once here, so each price cell appends ready bytes instead of
// converting per row.
ProductListModel::ProductListModel(QObject* parent) : QAbstractTableModel(parent), yuan_(gbk(" 元")) {}

// The rows are emptied along with the titles because cellText strides through the ends by the
// column count; rows cut for the old count would read the wrong cells.
void ProductListModel::createColumns(RecordStore& store)
{
    std::vector<std::string> titles;
    const int fields = store.FieldCount();
    for (int field = 1; field <= fields; ++field)
        titles.push_back(store.FieldName(field));
    beginResetModel();
    titles_ = std::move(titles);
    rows_ = Rows();
    endResetModel();
}

void ProductListModel::createStandardColumns()
{
    std::vector<std::string> titles;
    for (size_t field = 0; field < ProductFieldCount; ++field)
        titles.push_back(gbk(productFieldTitle(ProductField(field))));
    beginResetModel();
    titles_ = std::move(titles);
    rows_ = Rows();
    endResetModel();
}

// Stops at the smaller of the column count and the product field count; each cell's end offset is
// pushed after its text, so the price cell's end includes the suffix.
void ProductListModel::appendRow(const ProductRow& product, Rows& rows) const
{
    rows.bookmarks.push_back(product.bookmark);
    const FieldValue values[ProductFieldCount] = {
        FieldValue::text(product.name), FieldValue::text(product.itemNumber), FieldValue::floatValue(product.price),
        FieldValue::text(product.unit), FieldValue::intValue(product.stock),   FieldValue::text(product.remarks)};
    for (size_t field = 0; field < titles_.size() && field < ProductFieldCount; ++field) {
        rows.text += ValueToText(values[field]);
        // field is a 0-based index here, so index 2 matches field number 3.
        if (int(field) + 1 == kPriceField)
            rows.text += yuan_;
        rows.ends.push_back(static_cast<uint32_t>(rows.text.size()));
    }
    rows.stocks.push_back(LowStock::ComparableStock(product.stock));
}

void ProductListModel::loadRows(const std::vector<ProductRow>& products)
{
    Rows rows;
    rows.ends.reserve(products.size() * titles_.size());
    rows.bookmarks.reserve(products.size());
    rows.stocks.reserve(products.size());
    for (const ProductRow& product : products)
        appendRow(product, rows);
    replaceRows(std::move(rows));
}

// Fields are read from 1 up to the column count; the stock stays NaN when the table has fewer
// fields than kStockField.
void ProductListModel::appendRow(const RecordRef& record, Rows& rows) const
{
    rows.bookmarks.push_back(record.bookmark());
    double stock = std::nan(""); // a record without the field is never low
    const int fields = static_cast<int>(titles_.size());
    for (int field = 1; field <= fields; ++field) {
        const FieldValue value = record.field(field);
        // The stock comes from the same decoded value that gives the cell text, so the field is
        // not read twice.
        if (field == kStockField)
            stock = ValueToReal(value);
        if (value.kind == ValueKind::Text) {
            // As ValueToText gives it, without the temporary copy.
            rows.text.append(value.bytes, 0, value.bytes.find('\0'));
        } else {
            rows.text += ValueToText(value);
        }
        if (field == kPriceField)
            rows.text += yuan_;
        rows.ends.push_back(static_cast<uint32_t>(rows.text.size()));
    }
    rows.stocks.push_back(LowStock::ComparableStock(stock));
}

// The shown rows are picked inside the reset, so when views ask again rowCount already reflects
// the filter; any selection is lost.
void ProductListModel::replaceRows(Rows rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    pickShownRows();
    endResetModel();
}

void ProductListModel::loadAll(RecordStore& store)
{
    Rows rows;
    // A negative record count is clamped to 0 before the reserves.
    const size_t expected = static_cast<size_t>(std::max(0, store.RecordCount()));
    rows.ends.reserve(expected * titles_.size());
    rows.bookmarks.reserve(expected);
    rows.stocks.reserve(expected);
    // An upper bound on the shown texts; pages never written are never mapped in, and one
    // buffer that does not grow is never held twice while it is copied.
    rows.text.reserve(expected * (static_cast<size_t>(std::max(0, store.RecordLength())) + 32 * titles_.size()));
    // Rows are appended in scan order; the position argument is not needed because each record
    // carries its own bookmark.
    scanRecords(store, [&](int, const RecordRef& record) { appendRow(record, rows); });
    replaceRows(std::move(rows));
}

void ProductListModel::loadPositions(RecordStore& store, const std::vector<int>& positions)
{
    Rows rows;
    std::string slot;
    for (int position : positions) {
        // Positions count from 1 and CurrentRecordIndex from 0: for position 5 the slot is used
        // only when the current index is 4.
        store.GoToRecord(position);
        // The whole slot in one locked read instead of one per field; the record the store
        // went to is read field by field when the slot is not that record.
        const bool whole = store.CurrentRecordIndex() == position - 1 && store.ReadSlots(position, 1, slot)
                           && !slot.empty();
        // A null slot makes the RecordRef read the store's current record field by field.
        appendRow(RecordRef(store, whole ? slot.data() : nullptr), rows);
    }
    replaceRows(std::move(rows));
}

void ProductListModel::appendCurrentRecord(RecordStore& store)
{
    // The new row is built in a scratch Rows, so its ends count from 0 and must be shifted below.
    Rows one;
    appendRow(RecordRef(store, nullptr), one);
    // The index the new row will have among all loaded rows, which shown_ stores while filtering.
    const size_t loaded = rows_.bookmarks.size();
    // A record the filter leaves out is still loaded, so it shows once the filter is off.
    const bool shown = !filtering() || LowStock::IsLow(one.stocks.front(), *lowLevel_);
    // rowCount before the append is the shown position the new row takes.
    const int row = rowCount();
    // A row the filter hides is loaded without any insert notification, since views see no change.
    if (shown)
        beginInsertRows({}, row, row);
    const size_t offset = rows_.text.size();
    rows_.text += one.text;
    // Example: with 120 bytes already loaded, scratch ends {10, 20} become {130, 140}.
    for (uint32_t end : one.ends)
        rows_.ends.push_back(static_cast<uint32_t>(offset + end));
    rows_.bookmarks.push_back(one.bookmarks.front());
    rows_.stocks.push_back(one.stocks.front());
    // Without filtering, shown rows are the loaded rows, so shown_ needs no entry.
    if (shown) {
        if (filtering())
            shown_.push_back(static_cast<uint32_t>(loaded));
        endInsertRows();
    }
}

bool ProductListModel::loadedRowIsLow(size_t loaded) const
{
    // With no level set, no row counts as low.
    return lowLevel_ && LowStock::IsLow(rows_.stocks[loaded], *lowLevel_);
}

void ProductListModel::pickShownRows()
{
    // shown_ stays empty when not filtering; loadedRow then uses the shown row as the loaded row.
    shown_.clear();
    if (!filtering())
        return;
    for (size_t loaded = 0; loaded < rows_.stocks.size(); ++loaded)
        if (LowStock::IsLow(rows_.stocks[loaded], *lowLevel_))
            shown_.push_back(static_cast<uint32_t>(loaded));
}

// Returns true only while "only low stock" is on, including when the level is cleared and the
// filter turns off.
bool ProductListModel::setLowStockLevel(std::optional<int32_t> level)
{
    if (level == lowLevel_)
        return false;
    if (lowOnly_) {
        // The shown rows change with the level.
        beginResetModel();
        lowLevel_ = level;
        pickShownRows();
        endResetModel();
        return true;
    }
    // With the filter off, only the colours change, so a ForegroundRole dataChanged over every
    // cell keeps the selection and nothing is reset.
    lowLevel_ = level;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
    return false;
}

bool ProductListModel::setLowStockOnly(bool only)
{
    if (only == lowOnly_)
        return false;
    // Without a level, filtering() is false either way, so the shown rows do not change.
    if (!lowLevel_) {
        lowOnly_ = only; // takes effect once a level is set
        return false;
    }
    beginResetModel();
    lowOnly_ = only;
    pickShownRows();
    endResetModel();
    return true;
}

bool ProductListModel::isLowStockRow(int row) const
{
    // The bounds are checked first because loadedRow indexes shown_ unchecked.
    return row >= 0 && row < rowCount() && loadedRowIsLow(loadedRow(row));
}

std::string ProductListModel::columnTitle(int column) const
{
    return column >= 0 && column < columnCount() ? titles_[column] : std::string();
}

std::string ProductListModel::cellText(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    // Example: with 6 columns, row 2 column 1 is cell 13, which starts at ends[12] and ends at
    // ends[13].
    const size_t cell = loadedRow(row) * titles_.size() + static_cast<size_t>(column);
    // Cell 0 has no predecessor, so it starts at the buffer's beginning.
    const size_t begin = cell == 0 ? 0 : rows_.ends[cell - 1];
    return rows_.text.substr(begin, rows_.ends[cell] - begin);
}

int32_t ProductListModel::rowBookmark(int row) const
{
    return row >= 0 && row < rowCount() ? rows_.bookmarks[loadedRow(row)] : 0;
}

int ProductListModel::rowOfBookmark(int32_t bookmark) const
{
    // ProductList passes rowBookmark(-1), which is 0, when nothing is selected; this returns -1
    // without searching.
    if (bookmark <= 0)
        return -1;
    // While filtering, the result is a position in shown_, that is a shown row, not a loaded row.
    if (filtering()) {
        const auto found = std::find_if(shown_.begin(), shown_.end(),
                                        [&](uint32_t loaded) { return rows_.bookmarks[loaded] == bookmark; });
        return found == shown_.end() ? -1 : static_cast<int>(found - shown_.begin());
    }
    const auto found = std::find(rows_.bookmarks.begin(), rows_.bookmarks.end(), bookmark);
    return found == rows_.bookmarks.end() ? -1 : static_cast<int>(found - rows_.bookmarks.begin());
}

int ProductListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(filtering() ? shown_.size() : rows_.bookmarks.size());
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
    // Only low rows name a colour; every other row keeps the view's default.
    if (role == Qt::ForegroundRole && isLowStockRow(index.row()))
        return kLowStockText;
    return {};
}

QVariant ProductListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return toQString(columnTitle(section));
    // Vertical headers and other roles fall back to the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ProductListModel::flags(const QModelIndex& index) const
{
    // Rows can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
