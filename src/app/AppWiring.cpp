// Every hand-over from the main window is connected here and nowhere else, so the program and
// everything that starts it the same way cannot differ in what a button opens.
#include "AppWiring.h"

#include "AppIcon.h"
#include "AutoBackupDialog.h"
#include "DatabaseBackup.h"
#include "DatabaseSettingsWindow.h"
#include "ExportWindow.h"
#include "Gbk.h"
#include "LiveRefresh.h"
#include "LowStockSetting.h"
#include "LowStockWindow.h"
#include "PgChangeListener.h"
#include "PgShopStore.h"
#include "ProductEditorWindow.h"
#include "ProductTable.h"
#include "SaleIntent.h"
#include "SalesOutboundWindow.h"
#include "SalesChartWindow.h"
#include "SalesRecordsWindow.h"
#include "ShopMoveCommands.h"
#include "ScannedSale.h"
#include "ShopSettings.h"
#include "Theme.h"
#include "WaitingShopStore.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QStatusBar>

RunDirectory AppWiring::programRunDirectory()
{
    return RunDirectory::ofProgram();
}

AppWiring::Look::Look()
{
    applyTheme();
    installAppIcon();
    controlNames.install();
    // Qt's own Chinese texts, so standard buttons read 确定 / 取消.
    if (qtTranslator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);
}

AppWiring::AppWiring(RunDirectory runDirectory, OnlineServices::Settings online)
    : runDirectory_(std::move(runDirectory))
    , presence_(runDirectory_.path())
    , window_(runDirectory_.path(), store_, dialogs_)
    , report_(window_.productList(), dialogs_, &window_)
    , online_(dialogs_, runDirectory_, std::move(online))
    , backup_(runDirectory_.path(), dialogs_, clock_, presence_)
{
    useShopSettings();
    window_.setLowStockLevel(LowStockSetting::Read(runDirectory_.path()));
    window_.setScanSale(ShopSettingsFile::Read(runDirectory_.path()).settings.option(kScanSaleOption) == "1");
    connectWindows();
}

AppWiring::~AppWiring() = default;

ShopStore* AppWiring::sharedStore() const
{
    return shared_.get();
}

void AppWiring::useShopSettings()
{
    const ShopSettingsRead read = ShopSettingsFile::Read(runDirectory_.path());
    // A file that names a database but cannot be used is said out loud: the folder's stock is
    // not the shop's stock then.
    settingsProblem_ = read.problem;
    if (!read.settings.usesDatabase())
        return;
    shopSettings_ = read.settings;
    PgSettings pg;
    pg.connection = read.settings.connection;
    shared_ = std::make_unique<WaitingShopStore>(std::make_unique<PgShopStore>(pg, read.settings.till));
    shared_->setWaitObserver([this](bool waiting) { dialogs_.setWaitCursor(waiting); });
    window_.useSharedStore(shared_.get());

    liveRefresh_ = std::make_unique<LiveRefresh>(window_, [this] { return shared_->waiting(); });
    listener_ = std::make_unique<PgChangeListener>(pg);
    QObject::connect(listener_.get(), &PgChangeListener::changed, &window_, [this] { liveRefresh_->changed(); });
    // Changes missed while the listener was away are shown once it listens again.
    QObject::connect(listener_.get(), &PgChangeListener::ready, &window_, [this] { liveRefresh_->changed(); });
    QObject::connect(listener_.get(), &PgChangeListener::lost, &window_, [this] {
        QTimer::singleShot(5000, listener_.get(), [this] { listener_->start(); });
    });
}

void AppWiring::editLowStockLevel()
{
    LowStockWindow settings(window_.lowStockLevel(), &window_);
    if (settings.exec() != QDialog::Accepted || settings.level() == window_.lowStockLevel())
        return; // nothing changed, nothing written
    window_.setLowStockLevel(settings.level());
    if (const std::string notKept = LowStockSetting::Save(runDirectory_.path(), settings.level()); !notKept.empty())
        dialogs_.inform(notKept);
}

void AppWiring::connectWindows()
{
    MainWindow* window = &window_;
    connectBackup(); // first: the backup at closing runs before the program quits
    QObject::connect(window, &MainWindow::closed, qApp, &QCoreApplication::quit);
    // Sales that a killed copy left half-done are settled before anyone sees the stock.
    QObject::connect(window, &MainWindow::tableOpened, window, [this] {
        if (!settingsProblem_.empty())
            dialogs_.inform(settingsProblem_);
        if (listener_)
            listener_->start();
        else
            SettleInterruptedSales(store_, runDirectory_.path());
    });
    QObject::connect(window, &MainWindow::productEditorRequested, window, [this](EditorMode mode) {
        ProductEditorWindow::openModal(store_, window_.productList(), dialogs_, mode, &window_);
    });
    QObject::connect(window, &MainWindow::saleRequested, window, [this] {
        SalesOutboundWindow::openModal(store_, window_.productList(), dialogs_, runDirectory_.path(), &window_);
    });
    QObject::connect(window, &MainWindow::salesRecordsRequested, window,
                     [this] { SalesRecordsWindow::openModal(dialogs_, runDirectory_.path(), &window_, {}, shared_.get()); });
    QObject::connect(window, &MainWindow::salesChartRequested, window,
                     [this] { SalesChartWindow::openModal(dialogs_, runDirectory_.path(), &window_, shared_.get()); });
    QObject::connect(window, &MainWindow::databaseSettingsRequested, window,
                     [this] { DatabaseSettingsWindow::openModal(dialogs_, runDirectory_.path(), &window_); });
    QObject::connect(window, &MainWindow::importFolderRequested, window,
                     [this] { ShopMoveCommands(dialogs_, runDirectory_.path()).importFolder(); });
    QObject::connect(window, &MainWindow::exportFolderRequested, window,
                     [this] { ShopMoveCommands(dialogs_, runDirectory_.path()).exportFolder(); });
    QObject::connect(window, &MainWindow::exportRequested, window, [this] {
        ExportWindow exportWindow(window_.productList(), dialogs_, &window_);
        exportWindow.exec();
    });
    QObject::connect(window, &MainWindow::printRequested, window, [this] { report_.exec(); });
    QObject::connect(window, &MainWindow::lowStockSettingsRequested, window, [this] { editLowStockLevel(); });
    QObject::connect(window, &MainWindow::scanSaleToggled, window, [this](bool on) { keepScanSale(on); });
    QObject::connect(window, &MainWindow::scanSaleRequested, window, [this] { sellScannedProduct(); });
    online_.connectTo(window_);
}

void AppWiring::connectBackup()
{
    MainWindow* window = &window_;
    QObject::connect(window, &MainWindow::closed, window, [this] {
        backup_.setSource(backupSource());
        backup_.backUpAtClose(autoBackupsKept());
    });
    QObject::connect(window, &MainWindow::backupRequested, window, [this] {
        backup_.setSource(backupSource());
        backup_.backUp();
    });
    QObject::connect(window, &MainWindow::restoreRequested, window, [this] {
        if (shopInDatabase()) {
            dialogs_.inform(gbk("商品和销售数据保存在共享数据库中，不能在这里直接恢复。\n"
                                "可以先把备份恢复到只有本程序的另一个文件夹中，再把那里的数据导入一个空的数据库。"),
                            {}, MessageIcon::Information);
            return;
        }
        if (!backup_.restore())
            return;
        // The table file was replaced: this copy's store still has the one set aside open.
        store_.CloseTable(gbk("数据库"));
        openProductTable(runDirectory_.path(), store_, dialogs_);
        SettleInterruptedSales(store_, runDirectory_.path());
        window_.productList().reload();
    });
    QObject::connect(window, &MainWindow::autoBackupSettingsRequested, window, [this] { setAutoBackupsKept(); });
}

bool AppWiring::shopInDatabase() const
{
    return shared_ != nullptr;
}

BackupCommands::Source AppWiring::backupSource() const
{
    // The shop the windows show: settings saved since start take effect at the next start.
    if (!shared_)
        return {};
    const ShopSettings settings = shopSettings_;
    // The store is made on the backup's own thread: one store object per thread.
    return [settings](const std::string& path, const LocalDateTime& now) {
        PgShopStore store(PgSettings{settings.connection}, settings.till);
        return BackUpDatabase(store, path, now);
    };
}

int AppWiring::autoBackupsKept() const
{
    const std::string value = ShopSettingsFile::Read(runDirectory_.path()).settings.option("auto_backup");
    bool ok = false;
    const int kept = QString::fromStdString(value).toInt(&ok);
    return ok && kept > 0 ? std::min(kept, AutoBackupDialog::kMaxKept) : 0;
}

void AppWiring::setAutoBackupsKept()
{
    const std::optional<int> kept = AutoBackupDialog::ask(autoBackupsKept(), &window_);
    if (!kept)
        return;
    ShopSettingsRead read = ShopSettingsFile::Read(runDirectory_.path());
    if (!read.problem.empty()) {
        dialogs_.inform(read.problem, {}, MessageIcon::Error);
        return;
    }
    read.settings.setOption("auto_backup", *kept > 0 ? std::to_string(*kept) : std::string());
    const StoreResult<> written = ShopSettingsFile::Write(runDirectory_.path(), read.settings);
    if (!written.ok())
        dialogs_.inform(written.error.empty() ? gbk("设置保存失败！") : written.error, {}, MessageIcon::Error);
}

void AppWiring::keepScanSale(bool on)
{
    ShopSettingsRead read = ShopSettingsFile::Read(runDirectory_.path());
    // A file we could not take as it stands is left for the user to mend, not written over.
    if (!read.problem.empty()) {
        dialogs_.inform(read.problem);
        return;
    }
    read.settings.setOption(kScanSaleOption, on ? "1" : "");
    if (const StoreResult<> written = ShopSettingsFile::Write(runDirectory_.path(), read.settings); !written.ok())
        dialogs_.inform(written.error);
}

// The scanner goes on typing while the windows change hands; the sale runs with its keys kept
// in order for the quantity, then for the search box.
void AppWiring::sellScannedProduct()
{
    window_.statusBar()->clearMessage(); // an earlier success must not read as this sale's
    ScannedSale sale(window_, scanKeys_);
    SalesOutboundWindow::openModal(
        store_, window_.productList(), dialogs_, runDirectory_.path(), &window_,
        [&sale](SalesOutboundWindow& saleWindow, SalesOutbound& outbound) { sale.prepare(saleWindow, outbound); },
        [&sale](SalesOutboundWindow& saleWindow) { sale.run(saleWindow); });
    sale.finish();
}
