// Selection lives in a QItemSelectionModel shared with the view, so a click, a key and a
// programmatic selection all end in the same current-row change.
#include "ProductList.h"

#include "Dialogs.h"
#include "RecordStore.h"
#include "ShopStore.h"

ProductList::ProductList(RecordStore& store, Dialogs& dialogs, QObject* parent)
    : QObject(parent), store_(store), dialogs_(dialogs), model_(this), selection_(&model_)
{
    connect(&selection_, &QItemSelectionModel::currentRowChanged, this, [this] { updateRecordButtons(); });
}

int ProductList::rowCount() const { return model_.rowCount(); }
int ProductList::columnCount() const { return model_.columnCount(); }
std::string ProductList::columnTitle(int column) const { return model_.columnTitle(column); }
std::string ProductList::cellText(int row, int column) const { return model_.cellText(row, column); }
int32_t ProductList::rowBookmark(int row) const { return model_.rowBookmark(row); }

int ProductList::selectedRow() const
{
    const QModelIndexList rows = selection_.selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ProductList::selectRow(int row)
{
    if (row < 0 || row >= rowCount()) {
        selection_.clearSelection();
        return;
    }
    const bool alreadyCurrent = selection_.currentIndex().row() == row;
    selection_.setCurrentIndex(model_.index(row, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Selecting the row that is already current is still a selection by the program.
    if (alreadyCurrent)
        updateRecordButtons();
}

int ProductList::selectBookmark(int32_t bookmark)
{
    const int row = model_.rowOfBookmark(bookmark);
    selectRow(row);
    return row;
}

void ProductList::scrollToRow(int row) { emit scrollRequested(row); }
void ProductList::focusList() { emit focusRequested(); }
void ProductList::setEditorOpen(bool open) { editorOpen_ = open; }

void ProductList::createColumns()
{
    if (shared_)
        model_.createStandardColumns();
    else
        model_.createColumns(store_);
}

void ProductList::reload()
{
    dialogs_.setWaitCursor(true);
    shownKey_.reset();
    if (shared_) {
        const StoreResult<std::vector<ProductRow>> rows = shared_->allRows();
        if (rows.ok())
            model_.loadRows(rows.value);
        dialogs_.setWaitCursor(false);
        if (!rows.ok())
            dialogs_.inform(rows.error);
    } else {
        model_.loadAll(store_);
        dialogs_.setWaitCursor(false);
    }
    focusList();
    // An open editor selects its own row when it closes.
    if (!editorOpen_)
        selectRow(0);
}

void ProductList::showPositions(const std::vector<int>& positions)
{
    model_.loadPositions(store_, positions);
    selectRow(0);
}

void ProductList::showRows(const std::vector<ProductRow>& rows, const std::string& key)
{
    shownKey_ = key;
    model_.loadRows(rows);
    selectRow(0);
}

void ProductList::refreshInPlace()
{
    if (!shared_)
        return;
    const int32_t selected = rowBookmark(selectedRow());
    const StoreResult<std::vector<ProductRow>> rows = shownKey_ ? shared_->search(*shownKey_) : shared_->allRows();
    if (!rows.ok())
        return;
    model_.loadRows(rows.value);
    if (selected > 0) {
        const int row = model_.rowOfBookmark(selected);
        selectRow(row);
        if (row >= 0)
            scrollToRow(row);
    }
}

void ProductList::updateRecordButtons()
{
    emit recordButtonsUpdated(selectedRow() != -1);
}

void ProductList::setLowStockLevel(std::optional<int32_t> level)
{
    const int32_t selected = rowBookmark(selectedRow());
    if (model_.setLowStockLevel(level))
        reselectAfterFilter(selected);
}

void ProductList::setLowStockOnly(bool only)
{
    const int32_t selected = rowBookmark(selectedRow());
    if (model_.setLowStockOnly(only))
        reselectAfterFilter(selected);
}

void ProductList::reselectAfterFilter(int32_t selected)
{
    // The model was reset, which forgets the selection quietly; the product chosen before is
    // chosen again while it is still shown.
    if (selectBookmark(selected) == -1)
        selectRow(0);
    // An empty list clears the selection without a current-row change.
    updateRecordButtons();
    if (selectedRow() >= 0)
        scrollToRow(selectedRow());
}
