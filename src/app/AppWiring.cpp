// Every hand-over from the main window is connected here and nowhere else, so the program and
// everything that starts it the same way cannot differ in what a button opens.
#include "AppWiring.h"

#include "AppIcon.h"
#include "ExportWindow.h"
#include "ProductEditorWindow.h"
#include "SaleIntent.h"
#include "SalesOutboundWindow.h"
#include "SalesChartWindow.h"
#include "SalesRecordsWindow.h"
#include "ScannedSale.h"
#include "ShopSettings.h"
#include "Theme.h"

#include <QApplication>
#include <QLibraryInfo>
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
    , window_(runDirectory_.path(), store_, dialogs_)
    , report_(window_.productList(), dialogs_, &window_)
    , online_(dialogs_, runDirectory_, std::move(online))
{
    window_.setScanSale(ShopSettingsFile::Read(runDirectory_.path()).settings.option(kScanSaleOption) == "1");
    connectWindows();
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
    QObject::connect(window, &MainWindow::scanSaleToggled, window, [this](bool on) { keepScanSale(on); });
    QObject::connect(window, &MainWindow::scanSaleRequested, window, [this] { sellScannedProduct(); });
    online_.connectTo(window_);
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
