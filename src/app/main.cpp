// Process entry: one QApplication, one product table store, one MainWindow. Closing the
// main window ends the program with exit code 0; every change was written when it was made.
#include "AppIcon.h"
#include "ControlNames.h"
#include "ExportWindow.h"
#include "MainWindow.h"
#include "OnlineServices.h"
#include "ProductEditorWindow.h"
#include "ProductReportPreview.h"
#include "QtDialogs.h"
#include "RecordStore.h"
#include "SaleIntent.h"
#include "SalesOutboundWindow.h"
#include "SalesRecordsWindow.h"
#include "Theme.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    applyTheme();
    installAppIcon();
    ControlNames controlNames;
    controlNames.install();

    // Qt's own Chinese texts, so standard buttons read 确定 / 取消.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    RecordStore store;
    QtDialogs dialogs;
    MainWindow window(QCoreApplication::applicationDirPath().toStdString(), store, dialogs);
    QObject::connect(&window, &MainWindow::closed, &app, &QCoreApplication::quit);

    // The other windows hand over from the main window's controls here.
    MainWindowHooks& hooks = window.hooks();
    hooks.openProductEditor = [&](const std::string& editorCaption) {
        ProductEditorWindow::openModal(store, window.productList(), dialogs, editorCaption, &window);
    };
    const std::string runDirectory = QCoreApplication::applicationDirPath().toStdString();
    // Sales that a killed copy left half-done are settled before anyone sees the stock.
    hooks.tableOpened = [&] { SettleInterruptedSales(store, runDirectory); };
    hooks.openSalesOutbound = [&] {
        SalesOutboundWindow::openModal(store, window.productList(), dialogs, runDirectory, &window);
    };
    hooks.openSalesRecords = [&] { SalesRecordsWindow::openModal(dialogs, runDirectory, &window); };
    hooks.openExport = [&] {
        ExportWindow exportWindow(window.productList(), dialogs, &window);
        exportWindow.exec();
    };
    ProductReportPreview report(window.productList(), dialogs, &window);
    hooks.printReport = [&] { report.exec(); };
    OnlineServices online(dialogs);
    online.installHooks(hooks, [&window] { return &window; }, [&window] { return window.bannerPicture(); });

    window.show();
    return app.exec();
}
