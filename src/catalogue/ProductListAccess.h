// What the other windows may do with the product list: read the shown texts and the
// row values (Bookmarks), move the selection, ask for a reload from the table, and learn
// why there is no table behind it.
// Texts are GBK exactly as shown. Rows and columns count from 0; -1 means no selected row.
#pragma once

#include <cstdint>
#include <string>

class ShopStore;

class ProductListAccess {
public:
    virtual ~ProductListAccess() = default;

    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual std::string columnTitle(int column) const = 0;
    virtual std::string cellText(int row, int column) const = 0;
    virtual int32_t rowBookmark(int row) const = 0; // 0 for a row that does not exist
    virtual int selectedRow() const = 0;

    virtual void selectRow(int row) = 0; // raises the current-row-changed handling
    // Selects the row whose value is bookmark and returns it; with no such row (the record is
    // gone, or not in the rows shown) clears the selection and returns -1. A row index means
    // another product once the rows have been rebuilt from a search result or another copy's change.
    virtual int selectBookmark(int32_t bookmark) = 0;
    virtual void scrollToRow(int row) = 0;
    virtual void focusList() = 0;

    // Rebuilds every row from the table; selects row 0 unless the editor is open.
    virtual void reload() = 0;
    // The product editor says whether it is open, so a reload leaves the selection to it.
    virtual void setEditorOpen(bool open) = 0;

    // GBK: what the user was told at start because the product table could not be opened;
    // empty when it opened. Every later write fails for the same reason.
    virtual std::string tableOpenFailure() const = 0;

    // The shop store the products come from when it is not the record store (a database shared
    // with other tills); null for the folder's table.
    virtual ShopStore* sharedStore() const { return nullptr; }
};
