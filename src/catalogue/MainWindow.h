// The window that lives as long as the program: toolbar, product list, search box and the
// header strip. It opens the product table on its first activation and hands the toolbar
// over to the other windows through its signals, each emitted only after its own checks.
#pragma once

#include "EditorMode.h"
#include "ProductDeletion.h"
#include "ProductList.h"
#include "ProductSearch.h"
#include "RowShading.h"

#include <QMainWindow>

#include <cstdint>
#include <optional>
#include <string>

class Dialogs;
class QAction;
class ProductListView;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QStatusBar;
class QTimer;
class RecordStore;
class ShopStore;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // runDirectory: the folder that holds the product table (UTF-8 path, no trailing "/").
    MainWindow(std::string runDirectory, RecordStore& store, Dialogs& dialogs, QWidget* parent = nullptr);

    ProductListAccess& productList() { return list_; }
    // The products come from this shop store instead of the folder's table; set before the
    // window is first shown.
    void useSharedStore(ShopStore* shared) { list_.setSharedStore(shared); }
    // Another till changed the shop: shows it without moving the user's search or selection.
    void refreshProducts() { list_.refreshInPlace(); }
    const std::string& runDirectory() const { return runDirectory_; }
    // GBK "新建商品" or "修改商品信息" from the last editor request; empty before the first.
    const std::string& editorCaption() const { return editorCaption_; }
    QLabel* bannerPicture() const { return bannerPicture_; }
    const RowShading& rowShading() const { return shading_; }

    // The low-stock level the list marks rows by; none turns the marking and the
    // "只看库存不足" filter off, and that entry can be checked only while there is a level.
    void setLowStockLevel(std::optional<int32_t> level);
    std::optional<int32_t> lowStockLevel() const { return list_.lowStockLevel(); }
    // 更多 > 扫码出库: a search for a whole item number opens the sale of that one product.
    // Setting it here does not emit scanSaleToggled.
    void setScanSale(bool on);
    bool scanSale() const { return scanSale_; }
    // Where the next scan goes: the search box, focused, its text selected to be replaced.
    QLineEdit* searchBox() const { return searchBox_; }
    void returnToSearchBox();

signals:
    void closed();
    // The table is open (or could not be) and the list is about to load from it for the first time.
    void tableOpened();
    // The toolbar, the list and the header strip hand over to the other windows here.
    void productEditorRequested(EditorMode mode);
    void saleRequested();           // the list has at least one row
    void salesRecordsRequested();
    void exportRequested();         // a row is selected
    void printRequested();
    void aboutRequested();
    void salesChartRequested();     // 更多 > 销售图表
    void databaseSettingsRequested(); // 更多 > 数据库设置…
    void importFolderRequested();     // 更多 > 导入本机数据
    void exportFolderRequested();     // 更多 > 导出数据库到文件夹…
    void lowStockSettingsRequested(); // 更多 > 库存预警设置…
    void backupRequested();         // 更多 > 备份数据
    void restoreRequested();        // 更多 > 恢复数据
    void autoBackupSettingsRequested(); // 更多 > 自动备份设置
    void scanSaleToggled(bool on);  // 更多 > 扫码出库, by the user
    // A scanned item number named one product; the list shows it alone, selected.
    void scanSaleRequested();
    void noticePressed();           // NoticeLabel, left button pressed
    void statusBarPressed();        // StatusBar, left button pressed
    void bannerTimerFired();        // once, 10 s after the window was created
    void bannerReleased();          // BannerPicture, left button released

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void firstActivation();
    void applyColumnWidths(int listWidth);
    void setRecordButtonsEnabled(bool enabled);

    void openSalesOutbound();
    void openProductEditor(EditorMode mode);
    void exportProducts();
    void search();
    void sellScannedProduct(); // the list shows the scanned product alone

    std::string runDirectory_;
    RecordStore& store_;
    Dialogs& dialogs_;
    ProductList list_;
    ProductSearch search_;
    ProductDeletion deletion_;
    RowShading shading_;
    std::string editorCaption_;
    bool activated_ = false;
    bool scanSale_ = false;

    QLabel* headerLabel_ = nullptr;
    QLabel* noticeLabel_ = nullptr;
    QLabel* bannerPicture_ = nullptr;
    QPushButton* salesOutboundButton_ = nullptr;
    QPushButton* salesRecordsButton_ = nullptr;
    QPushButton* newProductButton_ = nullptr;
    QPushButton* printReportButton_ = nullptr;
    QPushButton* modifyProductButton_ = nullptr;
    QPushButton* deleteProductButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* aboutButton_ = nullptr;
    QToolButton* moreButton_ = nullptr;
    QAction* lowStockOnlyAction_ = nullptr;
    QAction* scanSaleAction_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    ProductListView* listView_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QTimer* bannerTimer_ = nullptr;
};
