// Every hand-over from the main window is connected here and nowhere else, so the program and
// everything that starts it the same way cannot differ in what a button opens.
#include "AppWiring.h"

#include "AppIcon.h"
#include "ExportWindow.h"
#include "Gbk.h"
#include "ProductEditorWindow.h"
#include "SaleIntent.h"
#include "SalesOutboundWindow.h"
#include "SalesChartWindow.h"
#include "SalesOutbound.h"
#include "SalesRecordsWindow.h"
#include "ShopSettings.h"
#include "Theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QStatusBar>

namespace {

// Stands in for modality while a scanned sale's window is open: the main window takes no
// input and hands the activation on. A modal window would block the main window the window
// system's way, and Qt drops the keys that reach a blocked window before any filter sees them:
// the keys a scanner types before the sale window has the focus.
class MainWindowHeld : public QObject {
public:
    MainWindowHeld(QWidget& main, QWidget& sale, const ScanKeyGate& gate) : main_(main), sale_(sale), gate_(gate)
    {
        qApp->installEventFilter(this);
    }
    ~MainWindowHeld() override { qApp->removeEventFilter(this); }

    // The sale window is about to go: the main window may take the keyboard back.
    void release() { closing_ = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool onMain = widget ? widget->window() == &main_ : watched == static_cast<QObject*>(main_.windowHandle());
        if (!onMain)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
            return gate_.isOpen(); // while the gate holds, the keys are its own
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        case QEvent::Close:
            event->ignore();
            return true;
        case QEvent::WindowActivate:
            if (watched == &main_ && !closing_)
                QMetaObject::invokeMethod(&sale_, [this] { sale_.activateWindow(); }, Qt::QueuedConnection);
            return false;
        default:
            return false;
        }
    }

private:
    QWidget& main_;
    QWidget& sale_;
    const ScanKeyGate& gate_;
    bool closing_ = false;
};

} // namespace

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

// The scanner goes on typing while the windows change hands; the gate keeps its keys in order
// for the quantity, then for the search box.
void AppWiring::sellScannedProduct()
{
    scanKeys_.hold();
    window_.statusBar()->clearMessage(); // an earlier success must not read as this sale's
    SalesOutboundWindow::openModal(store_, window_.productList(), dialogs_, runDirectory_.path(), &window_,
                                   [this](SalesOutboundWindow& saleWindow, SalesOutbound& sale) {
        sale.setSuccessNotice([this](const std::string& text) { window_.statusBar()->showMessage(toQString(text)); });
        saleWindow.startAtQuantity();
        QObject::connect(&saleWindow, &QDialog::finished, &scanKeys_, [this] { scanKeys_.hold(); });
        scanKeys_.deliverTo(saleWindow.quantityBox());
    }, [this](SalesOutboundWindow& saleWindow) {
        MainWindowHeld held(window_, saleWindow, scanKeys_);
        // The sale window stays until the search box has the keyboard: gone at once, the keys
        // typed before the window system focuses the main window would reach no window at all.
        saleWindow.setBeforeClosing([this, &held](std::function<void()> close) {
            scanKeys_.hold();
            held.release();
            window_.returnToSearchBox();
            waitForSearchBox(std::move(close));
        });
        QEventLoop loop;
        QObject::connect(&saleWindow, &QDialog::finished, &loop, &QEventLoop::quit);
        saleWindow.show();
        saleWindow.activateWindow();
        loop.exec(QEventLoop::DialogExec);
    });
    window_.returnToSearchBox();
    scanKeys_.deliverTo(window_.searchBox());
}

// Polls rather than waits for one event: the activation may already be under way or done.
void AppWiring::waitForSearchBox(std::function<void()> then)
{
    auto* poll = new QTimer(&window_);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, started, then = std::move(then)] {
        // Past the wait, the window goes anyway; the gate hands the keys on by itself then.
        if (!window_.isActiveWindow() && started->elapsed() < 1000)
            return;
        poll->deleteLater();
        poll->stop();
        then();
    });
    poll->start();
}
