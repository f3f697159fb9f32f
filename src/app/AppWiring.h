// The program put together: one record store, the real dialogs, the main window and every
// window its signals open, over one run directory decided by whoever builds the wiring. The
// program, the start-up benchmark and the GUI test all build this same unit.
#pragma once

#include "ControlNames.h"
#include "MainWindow.h"
#include "OnlineServices.h"
#include "ProductReportPreview.h"
#include "QtDialogs.h"
#include "RecordStore.h"
#include "RunDirectory.h"
#include "ScanKeyGate.h"

#include <QTranslator>

#include <string>

class AppWiring {
public:
    // The folder beside the executable: where the program keeps its table and day files.
    static RunDirectory programRunDirectory();

    // Every window and the online services get this one folder; the rest of the online
    // settings come from `online`. Needs the QApplication.
    explicit AppWiring(RunDirectory runDirectory,
                       OnlineServices::Settings online = OnlineServices::defaultSettings());
    AppWiring(const AppWiring&) = delete;
    AppWiring& operator=(const AppWiring&) = delete;

    MainWindow& mainWindow() { return window_; }
    const RunDirectory& runDirectory() const { return runDirectory_; }

    // The settings key of 更多 > 扫码出库: "1" while on, absent while off.
    static constexpr const char* kScanSaleOption = "scan_sale";

private:
    void connectWindows();
    void keepScanSale(bool on);
    void sellScannedProduct();

    // Theme, control names and Qt's Chinese texts, in place before the first window exists.
    struct Look {
        Look();
        QTranslator qtTranslator;
        ControlNames controlNames;
    };

    RunDirectory runDirectory_;
    Look look_;
    RecordStore store_;
    QtDialogs dialogs_;
    MainWindow window_;
    ProductReportPreview report_;
    OnlineServices online_;
    ScanKeyGate scanKeys_;
};
