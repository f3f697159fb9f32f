// The product list as the rest of the program sees it: rows bound to records by Bookmark,
// one selected row (or none), and the rule that the record buttons follow the selection.
// The buttons are updated whenever a row becomes current, also when the program selects it,
// but not when the selection is merely cleared: handlers of those buttons must cope with
// "no selected row".
#pragma once

#include "ProductListAccess.h"
#include "ProductListModel.h"

#include <QItemSelectionModel>
#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Dialogs;
class RecordStore;
class ShopStore;
struct ProductRow;

class ProductList : public QObject, public ProductListAccess {
    Q_OBJECT
public:
    ProductList(RecordStore& store, Dialogs& dialogs, QObject* parent = nullptr);

    ProductListModel* model() { return &model_; }
    QItemSelectionModel* selectionModel() { return &selection_; }

    int rowCount() const override;
    int columnCount() const override;
    std::string columnTitle(int column) const override;
    std::string cellText(int row, int column) const override;
    int32_t rowBookmark(int row) const override;
    int selectedRow() const override;
    void selectRow(int row) override;
    int selectBookmark(int32_t bookmark) override;
    void scrollToRow(int row) override;
    void focusList() override;
    void reload() override;
    void setEditorOpen(bool open) override;
    bool editorOpen() const { return editorOpen_; }
    std::string tableOpenFailure() const override { return tableOpenFailure_; }
    void setTableOpenFailure(std::string message) { tableOpenFailure_ = std::move(message); }

    // Products come from this shop store instead of the record store (null: the record store).
    void setSharedStore(ShopStore* shared) { shared_ = shared; }
    ShopStore* sharedStore() const override { return shared_; }

    void createColumns();
    // A search result: the records at these positions, row 0 selected.
    void showPositions(const std::vector<int>& positions);
    // A search result from the shop store for key, row 0 selected.
    void showRows(const std::vector<ProductRow>& rows, const std::string& key);
    // Another till changed the shop: the rows shown are read again (the same search, if one is
    // shown) and the selected product stays selected wherever it is now. Quiet: a store that
    // cannot answer leaves the rows as they are, and the user's next action reports why.
    void refreshInPlace();
    // Enables the record buttons exactly when a row is selected.
    void updateRecordButtons();

    // The low-stock level and the "only low stock" filter, held by the model so every later
    // reload and search result keeps them. A change that alters the shown rows keeps the
    // selected product selected while it is shown, else selects row 0, and updates the buttons.
    void setLowStockLevel(std::optional<int32_t> level);
    void setLowStockOnly(bool only);
    std::optional<int32_t> lowStockLevel() const { return model_.lowStockLevel(); }
    bool lowStockOnly() const { return model_.lowStockOnly(); }

signals:
    void recordButtonsUpdated(bool enabled);
    void focusRequested();
    void scrollRequested(int row);

private:
    void reselectAfterFilter(int32_t selected);

    RecordStore& store_;
    ShopStore* shared_ = nullptr;
    Dialogs& dialogs_;
    std::optional<std::string> shownKey_; // the search whose result is shown; none: every product
    ProductListModel model_;
    QItemSelectionModel selection_;
    bool editorOpen_ = false;
    std::string tableOpenFailure_;
};
