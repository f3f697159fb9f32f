// The two commands that move a shop: "导入本机数据" copies the run directory's table and day
// files into the configured (empty) database; "导出数据库到文件夹…" writes that database out as a
// folder the user picks. Invariants: nothing is copied without the user's yes; the copy runs off
// the window thread while the windows keep painting and take no input; the user always hears
// how it ended, with the store's own reason when it was refused.
#pragma once

#include "ShopStore.h"
#include "ShopTransfer.h"

#include <string>

class Dialogs;

class ShopMoveCommands {
public:
    // runDirectory: the shop's folder (UTF-8), where orvanto.ini says which database to use.
    ShopMoveCommands(Dialogs& dialogs, std::string runDirectory);

    // Each returns when the user has been told the outcome; ok only when data was copied.
    bool importFolder();
    bool exportFolder();

    // Texts the user reads (GBK).
    static std::string NoDatabaseText();
    static std::string ImportTitle();
    static std::string ExportTitle();

private:
    // The configured connection; empty after telling the user why there is none.
    std::string configuredConnection(const std::string& title, std::string& till);

    Dialogs& dialogs_;
    std::string runDirectory_;
};
