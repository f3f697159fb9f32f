// Every hand-over from the main window is connected here and nowhere else, so the program and
// everything that starts it the same way cannot differ in what a button opens.
#include "AppWiring.h"

#include "AppIcon.h"
#include "ExportWindow.h"
#include "LowStockSetting.h"
#include "LowStockWindow.h"
#include "ProductEditorWindow.h"
#include "SaleIntent.h"
#include "SalesOutboundWindow.h"
#include "SalesChartWindow.h"
#include "SalesRecordsWindow.h"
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
    , window_(runDirectory_.path(), store_, dialogs_)
    , report_(window_.productList(), dialogs_, &window_)
    , online_(dialogs_, runDirectory_, std::move(online))
{
    window_.setLowStockLevel(LowStockSetting::Read(runDirectory_.path()));
    connectWindows();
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
    QObject::connect(window, &MainWindow::lowStockSettingsRequested, window, [this] { editLowStockLevel(); });
    online_.connectTo(window_);
}
