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

#include <QTranslator>

#include <string>

class AppWiring {
public:
    // The folder beside the executable: where the program keeps its table and day files.
    static std::string programRunDirectory();

    // runDirectory: UTF-8 path without a trailing "/". The online services get the same
    // folder; the rest of their settings come from `online`. Needs the QApplication.
    explicit AppWiring(std::string runDirectory,
                       OnlineServices::Settings online = OnlineServices::defaultSettings());
    AppWiring(const AppWiring&) = delete;
    AppWiring& operator=(const AppWiring&) = delete;

    MainWindow& mainWindow() { return window_; }
    const std::string& runDirectory() const { return runDirectory_; }

private:
    void connectWindows();

    // Theme, control names and Qt's Chinese texts, in place before the first window exists.
    struct Look {
        Look();
        QTranslator qtTranslator;
        ControlNames controlNames;
    };

    std::string runDirectory_;
    Look look_;
    RecordStore store_;
    QtDialogs dialogs_;
    MainWindow window_;
    ProductReportPreview report_;
    OnlineServices online_;
};
