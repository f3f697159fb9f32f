// Every hand-over from the main window is connected here and nowhere else, so the program and
// everything that starts it the same way cannot differ in what a button opens.
#include "AppWiring.h"

#include "AppIcon.h"
#include "AutoBackupDialog.h"
#include "DatabaseBackup.h"
#include "ExportWindow.h"
#include "Gbk.h"
#include "PgShopStore.h"
#include "ProductEditorWindow.h"
#include "ProductTable.h"
#include "SaleIntent.h"
#include "SalesOutboundWindow.h"
#include "SalesChartWindow.h"
#include "SalesRecordsWindow.h"
#include "ShopSettings.h"
#include "Theme.h"

#include <QApplication>
#include <QLibraryInfo>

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
    connectWindows();
}

void AppWiring::connectWindows()
{
    MainWindow* window = &window_;
    connectBackup(); // first: the backup at closing runs before the program quits
    QObject::connect(window, &MainWindow::closed, qApp, &QCoreApplication::quit);
    // Sales that a killed copy left half-done are settled before anyone sees the stock.
    QObject::connect(window, &MainWindow::tableOpened, window,
                     [this] { SettleInterruptedSales(store_, runDirectory_.path()); });
    QObject::connect(window, &MainWindow::productEditorRequested, window, [this](EditorMode mode) {
        ProductEditorWindow::openModal(store_, window_.productList(), dialogs_, mode, &window_);
    });
    QObject::connect(window, &MainWindow::saleRequested, window, [this] {
        SalesOutboundWindow::openModal(store_, window_.productList(), dialogs_, runDirectory_.path(), &window_);
    });
    QObject::connect(window, &MainWindow::salesRecordsRequested, window,
                     [this] { SalesRecordsWindow::openModal(dialogs_, runDirectory_.path(), &window_); });
    QObject::connect(window, &MainWindow::salesChartRequested, window,
                     [this] { SalesChartWindow::openModal(dialogs_, runDirectory_.path(), &window_); });
    QObject::connect(window, &MainWindow::exportRequested, window, [this] {
        ExportWindow exportWindow(window_.productList(), dialogs_, &window_);
        exportWindow.exec();
    });
    QObject::connect(window, &MainWindow::printRequested, window, [this] { report_.exec(); });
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
    return ShopSettingsFile::Read(runDirectory_.path()).settings.usesDatabase();
}

BackupCommands::Source AppWiring::backupSource() const
{
    const ShopSettings settings = ShopSettingsFile::Read(runDirectory_.path()).settings;
    if (!settings.usesDatabase())
        return {};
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
