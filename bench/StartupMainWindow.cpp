// Start-up child: the program's own start (as its entry does) over the run directory given as
// argv[1], ending right after the product list has painted its first frame with rows in it.
#include "ControlNames.h"
#include "ExportWindow.h"
#include "MainWindow.h"
#include "OnlineServices.h"
#include "ProductEditorWindow.h"
#include "ProductReportPreview.h"
#include "QtDialogs.h"
#include "RecordStore.h"
#include "SalesOutboundWindow.h"
#include "SalesRecordsWindow.h"
#include "Theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

namespace {

// Quits once the watched viewport has painted while its view shows rows.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(QAbstractItemView* view) : view_(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!done_ && watched == view_->viewport() && event->type() == QEvent::Paint && view_->model()
            && view_->model()->rowCount() > 0) {
            done_ = true;
            // Queued, so the paint finishes and reaches the window before the loop ends.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QAbstractItemView* view_;
    bool done_ = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const std::string runDirectory = argv[1];
    applyTheme();
    ControlNames controlNames;
    controlNames.install();

    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    RecordStore store;
    QtDialogs dialogs;
    MainWindow window(runDirectory, store, dialogs);
    QObject::connect(&window, &MainWindow::closed, &app, &QCoreApplication::quit);

    MainWindowHooks& hooks = window.hooks();
    hooks.openProductEditor = [&](const std::string& editorCaption) {
        ProductEditorWindow::openModal(store, window.productList(), dialogs, editorCaption, &window);
    };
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

    auto* list = window.findChild<QAbstractItemView*>(QStringLiteral("ProductList"));
    if (!list)
        return 3;
    FirstFrame firstFrame(list);
    list->viewport()->installEventFilter(&firstFrame);

    window.show();
    return app.exec();
}
