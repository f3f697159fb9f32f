// The program put together: one record store, the real dialogs, the main window and every
// window its signals open, over one run directory decided by whoever builds the wiring. The
// program, the start-up benchmark and the GUI test all build this same unit.
#pragma once

#include "BackupCommands.h"
#include "Clock.h"
#include "ControlNames.h"
#include "FolderPresence.h"
#include "MainWindow.h"
#include "OnlineServices.h"
#include "ProductReportPreview.h"
#include "QtDialogs.h"
#include "RecordStore.h"
#include "RunDirectory.h"
#include "ShopSettings.h"
#include "ScanKeyGate.h"

#include <QTranslator>

#include <memory>
#include <string>

class LiveRefresh;
class PgChangeListener;
class WaitingShopStore;

class AppWiring {
public:
    // The folder beside the executable: where the program keeps its table and day files.
    static RunDirectory programRunDirectory();

    // Every window and the online services get this one folder; the rest of the online
    // settings come from `online`. Needs the QApplication.
    explicit AppWiring(RunDirectory runDirectory,
                       OnlineServices::Settings online = OnlineServices::defaultSettings());
    ~AppWiring();
    AppWiring(const AppWiring&) = delete;
    AppWiring& operator=(const AppWiring&) = delete;

    MainWindow& mainWindow() { return window_; }
    const RunDirectory& runDirectory() const { return runDirectory_; }
    // The shop's database when orvanto.ini names one; null while the folder holds the shop.
    ShopStore* sharedStore() const;

    // The settings key of 更多 > 扫码出库: "1" while on, absent while off.
    static constexpr const char* kScanSaleOption = "scan_sale";

private:
    void connectWindows();
    // Opens the database orvanto.ini names, if any; says why when the file cannot be used.
    void useShopSettings();
    // The level is applied at once and kept in the settings file for the next start.
    void editLowStockLevel();
    void connectBackup();
    // Where backups come from now: the shared database when the settings name one.
    BackupCommands::Source backupSource() const;
    bool shopInDatabase() const;
    // The backups to keep at closing, from the settings file (0: none).
    int autoBackupsKept() const;
    void setAutoBackupsKept();
    void keepScanSale(bool on);
    void sellScannedProduct();

    // Theme, control names and Qt's Chinese texts, in place before the first window exists.
    struct Look {
        Look();
        QTranslator qtTranslator;
        ControlNames controlNames;
    };

    RunDirectory runDirectory_;
    // Marked before the table opens, so a restore in another copy sees this one.
    FolderPresence presence_;
    Look look_;
    RecordStore store_;
    QtDialogs dialogs_;
    MainWindow window_;
    ProductReportPreview report_;
    OnlineServices online_;
    std::unique_ptr<WaitingShopStore> shared_;
    std::unique_ptr<PgChangeListener> listener_;
    std::unique_ptr<LiveRefresh> liveRefresh_;
    std::string settingsProblem_; // GBK, told once the main window is up
    ShopSettings shopSettings_;   // as read at start, when they name a database
    SystemClock clock_;
    BackupCommands backup_;
    ScanKeyGate scanKeys_;
};
