// Layout follows fixed client-area places; only the header, the banner and the list follow
// the window's size. Toolbar buttons do their own checks here, then emit their signal.
#include "MainWindow.h"

#include "Conversions.h"
#include "Dialogs.h"
#include "Gbk.h"
#include "ProductListView.h"
#include "ProductTable.h"
#include "RecordStore.h"
#include "ScanSale.h"
#include "ShopStore.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace {

// Client-area positions: the list starts at (6, 96), just under the toolbar row at y 58, and
// resizeEvent keeps that top-left corner while stretching the list.
constexpr int kListLeft = 6;
constexpr int kListTop = 96;
constexpr int kBannerWidth = 350;
constexpr int kBannerHeight = 50;
// Alternating row colours, handed to shading_ on the first activation.
const QColor kEvenRowColour(242, 249, 253);
const QColor kOddRowColour(255, 255, 255);

// The header strip paints its own background: a soft blue band with a few light arcs.
class HeaderLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // The band and arcs are painted first and QLabel::paintEvent runs last, so the label's text
    // lands on top; this painter is ended before the base class paints the same widget.
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        QLinearGradient band(0, 0, 0, height());
        band.setColorAt(0, QColor(226, 239, 250));
        band.setColorAt(1, QColor(188, 214, 238));
        painter.fillRect(rect(), band);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 90), 2));
        for (int i = 0; i < 4; ++i)
            painter.drawEllipse(QPointF(width() - 420 + i * 70, height() + 10), 120.0 + i * 30, 60.0 + i * 12);
        painter.setPen(QColor(160, 190, 220));
        painter.drawLine(0, height() - 1, width(), height() - 1);
        painter.end();
        QLabel::paintEvent(event);
    }
};

// True only for a Return or keypad Enter press with no modifier; KeypadModifier is masked out
// because keypad Enter carries it, while Shift or Ctrl make it false.
bool isEnterKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// textUtf8 is decoded as UTF-8 and name becomes the object name; the button is placed at a fixed
// client-area rectangle and is not auto-default.
QPushButton* makeButton(QWidget* parent, const char* name, const char* textUtf8, QRect geometry)
{
    auto* button = new QPushButton(QString::fromUtf8(textUtf8), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// search_ and deletion_ are given list_ by reference, so list_ must be constructed before them,
// which its place in the member declarations ensures.
MainWindow::MainWindow(std::string runDirectory, RecordStore& store, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      runDirectory_(std::move(runDirectory)),
      store_(store),
      dialogs_(dialogs),
      list_(store, dialogs),
      search_(store, list_, dialogs),
      deletion_(store, list_, dialogs),
      shading_(this)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Orvanto进销存免费精简版 V1.1"));
    // createControls must run first: resizeEvent dereferences headerLabel_, listView_ and
    // bannerPicture_.
    createControls();
    setGeometry(50, 50, 1024, 740);

    // Runs after createControls has connected recordButtonsUpdated to setRecordButtonsEnabled.
    list_.updateRecordButtons();

    bannerTimer_ = new QTimer(this);
    bannerTimer_->setObjectName(QStringLiteral("BannerTimer"));
    // Single-shot at 10000 ms, so bannerTimerFired is emitted once, counted from construction
    // rather than from showing.
    bannerTimer_->setSingleShot(true);
    bannerTimer_->setInterval(10000);
    connect(bannerTimer_, &QTimer::timeout, this, &MainWindow::bannerTimerFired);
    bannerTimer_->start();
}

void MainWindow::createControls()
{
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(area);

    headerLabel_ = new HeaderLabel(
        QStringLiteral("  Orvanto软件 · 专业提供免费中小企业管理软件下载及行业软件开发定制服务"), area);
    headerLabel_->setObjectName(QStringLiteral("HeaderLabel"));
    // The negative y puts the strip 11 px above the client area, so 53 of its 64 px show; text
    // sits at the bottom with a 6 px margin.
    headerLabel_->setGeometry(0, -11, 1016, 64);
    headerLabel_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    headerLabel_->setContentsMargins(0, 0, 0, 6);
    headerLabel_->setStyleSheet(QStringLiteral("color: #1f4e79;"));

    noticeLabel_ = new QLabel(
        QStringLiteral("本版本为精简简单版适合简单销售记账，完全免费放心使用,如您需要更多功能请下载使用其它版本。"), area);
    noticeLabel_->setObjectName(QStringLiteral("NoticeLabel"));
    // Overlaps the header strip; the translucent background lets the band show through, and its
    // text is centred vertically around y 15.
    noticeLabel_->setGeometry(12, -17, 567, 64);
    noticeLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    noticeLabel_->setAttribute(Qt::WA_TranslucentBackground);
    noticeLabel_->setStyleSheet(QStringLiteral("color: #a03a12;"));
    noticeLabel_->setCursor(Qt::PointingHandCursor);
    // Presses on this label, on the banner and on the status bar are caught in eventFilter and
    // turned into signals.
    noticeLabel_->installEventFilter(this);

    bannerPicture_ = new QLabel(area);
    bannerPicture_->setObjectName(QStringLiteral("BannerPicture"));
    bannerPicture_->setGeometry(665, 1, kBannerWidth, kBannerHeight);
    bannerPicture_->setCursor(Qt::PointingHandCursor);
    // Starts hidden with no picture; bannerPicture() hands it out to be filled and shown.
    bannerPicture_->hide();
    bannerPicture_->installEventFilter(this);

    salesOutboundButton_ = makeButton(area, "SalesOutboundButton", "销售出库", {7, 58, 85, 32});
    salesRecordsButton_ = makeButton(area, "SalesRecordsButton", "销售记录", {101, 58, 85, 32});
    newProductButton_ = makeButton(area, "NewProductButton", "新建商品", {195, 58, 85, 32});
    printReportButton_ = makeButton(area, "PrintReportButton", "打印报表", {289, 58, 85, 32});
    modifyProductButton_ = makeButton(area, "ModifyProductButton", "修改商品", {383, 58, 85, 32});
    deleteProductButton_ = makeButton(area, "DeleteProductButton", "删除商品", {477, 58, 85, 32});
    exportButton_ = makeButton(area, "ExportButton", "导出数据", {571, 58, 85, 32});
    aboutButton_ = makeButton(area, "AboutButton", "关于", {668, 58, 70, 32});

    // The extra windows live behind one menu button in the gap before the search box, so no
    // other control moves.
    moreButton_ = new QToolButton(area);
    moreButton_->setObjectName(QStringLiteral("MoreButton"));
    moreButton_->setText(QStringLiteral("更多"));
    moreButton_->setAccessibleName(QStringLiteral("更多"));
    moreButton_->setGeometry(744, 58, 50, 32);
    // InstantPopup opens the menu on press; the button has no action of its own.
    moreButton_->setPopupMode(QToolButton::InstantPopup);
    auto* moreMenu = new QMenu(moreButton_);
    moreMenu->setObjectName(QStringLiteral("MoreMenu"));
    QAction* salesChartAction = moreMenu->addAction(QStringLiteral("销售图表"));
    salesChartAction->setObjectName(QStringLiteral("SalesChartAction"));
    connect(salesChartAction, &QAction::triggered, this, &MainWindow::salesChartRequested);
    scanSaleAction_ = moreMenu->addAction(QStringLiteral("扫码出库"));
    scanSaleAction_->setObjectName(QStringLiteral("ScanSaleAction"));
    scanSaleAction_->setCheckable(true);
    // Only a user's choice arrives here: QAction::triggered is not emitted by setChecked, which is
    // why setScanSale can set the check without emitting scanSaleToggled.
    connect(scanSaleAction_, &QAction::triggered, this, [this](bool on) {
        scanSale_ = on;
        emit scanSaleToggled(on);
    });
    moreMenu->addSeparator();
    QAction* lowStockSettingsAction = moreMenu->addAction(QStringLiteral("库存预警设置…"));
    lowStockSettingsAction->setObjectName(QStringLiteral("LowStockSettingsAction"));
    connect(lowStockSettingsAction, &QAction::triggered, this, &MainWindow::lowStockSettingsRequested);
    lowStockOnlyAction_ = moreMenu->addAction(QStringLiteral("只看库存不足"));
    lowStockOnlyAction_->setObjectName(QStringLiteral("LowStockOnlyAction"));
    lowStockOnlyAction_->setCheckable(true);
    // Stays disabled until setLowStockLevel receives a level.
    lowStockOnlyAction_->setEnabled(false);
    // toggled, unlike triggered, also fires on setChecked, so unchecking it from setLowStockLevel
    // or sellScannedProduct turns the list filter off as well.
    connect(lowStockOnlyAction_, &QAction::toggled, this, [this](bool only) { list_.setLowStockOnly(only); });
    moreMenu->addSeparator();
    QAction* databaseSettingsAction = moreMenu->addAction(QStringLiteral("数据库设置…"));
    databaseSettingsAction->setObjectName(QStringLiteral("DatabaseSettingsAction"));
    connect(databaseSettingsAction, &QAction::triggered, this, &MainWindow::databaseSettingsRequested);
    QAction* importFolderAction = moreMenu->addAction(QStringLiteral("导入本机数据"));
    importFolderAction->setObjectName(QStringLiteral("ImportFolderAction"));
    connect(importFolderAction, &QAction::triggered, this, &MainWindow::importFolderRequested);
    QAction* exportFolderAction = moreMenu->addAction(QStringLiteral("导出数据库到文件夹…"));
    exportFolderAction->setObjectName(QStringLiteral("ExportFolderAction"));
    connect(exportFolderAction, &QAction::triggered, this, &MainWindow::exportFolderRequested);
    moreMenu->addSeparator();
    QAction* backupAction = moreMenu->addAction(QStringLiteral("备份数据"));
    backupAction->setObjectName(QStringLiteral("BackupAction"));
    connect(backupAction, &QAction::triggered, this, &MainWindow::backupRequested);
    QAction* restoreAction = moreMenu->addAction(QStringLiteral("恢复数据"));
    restoreAction->setObjectName(QStringLiteral("RestoreAction"));
    connect(restoreAction, &QAction::triggered, this, &MainWindow::restoreRequested);
    QAction* autoBackupAction = moreMenu->addAction(QStringLiteral("自动备份设置"));
    autoBackupAction->setObjectName(QStringLiteral("AutoBackupAction"));
    connect(autoBackupAction, &QAction::triggered, this, &MainWindow::autoBackupSettingsRequested);
    moreButton_->setMenu(moreMenu);

    searchBox_ = new QLineEdit(area);
    searchBox_->setObjectName(QStringLiteral("SearchBox"));
    searchBox_->setAccessibleName(QStringLiteral("搜索关键字"));
    searchBox_->setGeometry(796, 60, 144, 28);
    searchBox_->installEventFilter(this);

    searchButton_ = makeButton(area, "SearchButton", "搜索", {948, 58, 55, 32});

    listView_ = new ProductListView(area);
    listView_->setObjectName(QStringLiteral("ProductList"));
    listView_->setAccessibleName(QStringLiteral("商品列表"));
    listView_->setGeometry(kListLeft, kListTop, 1006, 535);
    QFont listFont(QStringLiteral("微软雅黑"));
    listFont.setPixelSize(14);
    listView_->setFont(listFont);
    listView_->setModel(list_.model());
    // setModel gave the view its own selection model; swapping in list_'s keeps one selection
    // shared with list_, and the replaced one is deleted here because setSelectionModel does not
    // delete it.
    QItemSelectionModel* ownSelection = listView_->selectionModel();
    listView_->setSelectionModel(list_.selectionModel());
    delete ownSelection;

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar"));
    statusBar_->setCursor(Qt::PointingHandCursor);
    statusBar_->installEventFilter(this);
    setStatusBar(statusBar_);

    connect(&list_, &ProductList::recordButtonsUpdated, this, &MainWindow::setRecordButtonsEnabled);
    connect(&list_, &ProductList::focusRequested, listView_, [this] { listView_->setFocus(); });
    // The row refers to list_.model(); column 0 of that row is scrolled into view.
    connect(&list_, &ProductList::scrollRequested, listView_,
            [this](int row) { listView_->scrollTo(list_.model()->index(row, 0)); });
    // A sale asked for from the list goes through the same row-count check as the toolbar button.
    connect(listView_, &ProductListView::saleRequested, this, &MainWindow::openSalesOutbound);

    connect(salesOutboundButton_, &QPushButton::clicked, this, &MainWindow::openSalesOutbound);
    connect(salesRecordsButton_, &QPushButton::clicked, this, &MainWindow::salesRecordsRequested);
    connect(newProductButton_, &QPushButton::clicked, this, [this] { openProductEditor(EditorMode::NewMode); });
    connect(printReportButton_, &QPushButton::clicked, this, &MainWindow::printRequested);
    connect(modifyProductButton_, &QPushButton::clicked, this, [this] { openProductEditor(EditorMode::ModifyMode); });
    connect(deleteProductButton_, &QPushButton::clicked, this, [this] { deletion_.run(); });
    connect(exportButton_, &QPushButton::clicked, this, &MainWindow::exportProducts);
    connect(aboutButton_, &QPushButton::clicked, this, &MainWindow::aboutRequested);
    connect(searchButton_, &QPushButton::clicked, this, &MainWindow::search);
    // Enter in the search box searches only while the search button could be pressed.
    connect(searchBox_, &QLineEdit::returnPressed, this, [this] {
        if (searchButton_->isEnabled())
            search();
    });
}

// The base class handles the event first; activated_ is set before firstActivation runs, so an
// activation arriving during it does not start a second one.
bool MainWindow::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        firstActivation();
    }
    return handled;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The table opens on the first activation; ask for it rather than wait for a click
    // where no window manager hands out the focus by itself.
    if (!activated_)
        activateWindow();
}

void MainWindow::firstActivation()
{
    // The wait cursor covers the whole opening, and the order is fixed: tableOpened is emitted
    // after the table is opened and before the columns exist and the list first loads.
    dialogs_.setWaitCursor(true);
    shading_.install(this, listView_, kEvenRowColour, kOddRowColour);
    // A shop kept in a shared database has no table here to open.
    if (!list_.sharedStore())
        list_.setTableOpenFailure(openProductTable(runDirectory_, store_, dialogs_));
    emit tableOpened();
    // applyColumnWidths reads columnCount, so it must follow createColumns.
    list_.createColumns();
    applyColumnWidths(listView_->width());
    list_.reload();
    dialogs_.setWaitCursor(false);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // For the initial 1024 × 740 window the list becomes 1004 × 544 and the banner's x becomes
    // 1024 − 350 − 9 = 665, the same place createControls gave it.
    const int w = width();
    const int h = height();
    headerLabel_->resize(w, headerLabel_->height());
    listView_->resize(w - 20, h - kListTop - 100);
    bannerPicture_->move(w - kBannerWidth - 9, bannerPicture_->y());
    applyColumnWidths(listView_->width());
}

void MainWindow::applyColumnWidths(int listWidth)
{
    // Before the table is open there are no columns and nothing to size.
    const int columns = list_.columnCount();
    for (int column = 0; column < columns; ++column)
        listView_->setColumnWidth(column, RealToInteger(static_cast<double>(listWidth - 30) / columns));
}

void MainWindow::setRecordButtonsEnabled(bool enabled)
{
    // Only these five buttons follow whether there are records; the others and the 更多 menu keep
    // their state.
    for (QPushButton* button : {salesOutboundButton_, modifyProductButton_, deleteProductButton_, exportButton_, searchButton_})
        button->setEnabled(enabled);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The cast to QMouseEvent is safe only because every caller below checks the event type first
    // and && short-circuits.
    const auto leftButton = [event] { return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton; };
    // The notice and the status bar react on press, the banner on release.
    if (watched == noticeLabel_ && event->type() == QEvent::MouseButtonPress && leftButton())
        emit noticePressed();
    else if (watched == statusBar_ && event->type() == QEvent::MouseButtonPress && leftButton())
        emit statusBarPressed();
    else if (watched == bannerPicture_ && event->type() == QEvent::MouseButtonRelease && leftButton())
        emit bannerReleased();
    else if (watched == searchBox_ && scanSale_ && isEnterKey(event)) {
        // Taken here, not left to travel on to the window once a scanned sale is over: by
        // then the keys typed after it wait for the search box, and this one is not theirs.
        if (searchButton_->isEnabled())
            search();
        // Consuming the key also keeps QLineEdit from emitting returnPressed, so in scan mode each
        // Enter searches once.
        return true;
    } else if (watched == searchBox_ && event->type() == QEvent::FocusIn)
        searchButton_->setDefault(true);
    else if (watched == searchBox_ && event->type() == QEvent::FocusOut)
        searchButton_->setDefault(false);
    // Everything not consumed above, including the mouse events turned into signals, is passed on
    // to the base filter.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // closed is emitted only when the base handling left the close accepted.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void MainWindow::openSalesOutbound()
{
    // A selected row is not needed: the sales window copes with none.
    if (list_.rowCount() > 0)
        emit saleRequested();
}

void MainWindow::openProductEditor(EditorMode mode)
{
    // The caption is stored before the signal, so a receiver that reads editorCaption() while
    // handling productEditorRequested sees the new one.
    editorCaption_ = ::editorCaption(mode);
    emit productEditorRequested(mode);
}

void MainWindow::exportProducts()
{
    // selectedRow() gives -1 when nothing is selected; the message is passed to dialogs_ as GBK
    // through gbk().
    if (list_.selectedRow() == -1) {
        dialogs_.inform(gbk("当前商品列表没有数据！"));
        return;
    }
    emit exportRequested();
}

void MainWindow::setLowStockLevel(std::optional<int32_t> level)
{
    // Without a level the filter is off and stays off until asked for again.
    if (!level)
        lowStockOnlyAction_->setChecked(false);
    // Enabled exactly while a level exists. When the level is removed, the filter is unchecked
    // first and its toggled connection clears the list's filter before the list loses the level
    // below.
    lowStockOnlyAction_->setEnabled(level.has_value());
    list_.setLowStockLevel(level);
}

void MainWindow::setScanSale(bool on)
{
    scanSale_ = on;
    scanSaleAction_->setChecked(on);
}

void MainWindow::returnToSearchBox()
{
    // Activates this window first so the focus can land in the box even while another top-level
    // window is active.
    activateWindow();
    searchBox_->setFocus(Qt::OtherFocusReason);
    searchBox_->selectAll();
}

void MainWindow::sellScannedProduct()
{
    // A scanned product is sold even when "只看库存不足" hides it: the filter gives way, so the
    // sale window finds the product selected.
    if (list_.rowCount() == 0 && lowStockOnlyAction_->isChecked())
        lowStockOnlyAction_->setChecked(false);
    // The list has just been made to show only the scanned product, so row 0 is that product; the
    // filter is cleared before selecting it.
    list_.selectRow(0);
    emit scanSaleRequested();
}

void MainWindow::search()
{
    // Three paths: in scan mode with a shared store the store is searched for the trimmed text; in
    // scan mode without one, ScannedProductPosition looks in store_; when neither gives a match,
    // or scan mode is off, the ordinary search runs.
    if (scanSale_ && list_.sharedStore()) {
        const std::optional<std::string> boxText = fromQString(searchBox_->text());
        const std::string key = boxText ? TrimSpaces(*boxText) : std::string();
        const StoreResult<std::vector<ProductRow>> found =
            key.empty() ? StoreResult<std::vector<ProductRow>>() : list_.sharedStore()->search(key);
        // ScannedProductIndex receives the untrimmed box text, not key.
        if (const std::optional<size_t> index = ScannedProductIndex(found.value, boxText)) {
            list_.showRows({found.value[*index]}, key);
            sellScannedProduct();
            return;
        }
    } else if (scanSale_) {
        if (const std::optional<int> position = ScannedProductPosition(store_, fromQString(searchBox_->text()))) {
            list_.showPositions({*position});
            sellScannedProduct();
            return;
        }
    }
    // The callback selects the box text so the next typing replaces it; the text is passed
    // untrimmed.
    search_.run(fromQString(searchBox_->text()), [this] { searchBox_->selectAll(); });
}
