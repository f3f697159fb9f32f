// The preview asks for pages whenever it needs them and again, on the chosen printer, after the
// system print dialog; both go through paint().
// Qt's preview dialog is kept; its actions are found by structure, never by text, because the
// program may load Qt's Chinese translation.
#include "ProductReportPreview.h"

#include "Dialogs.h"
#include "Gbk.h"
#include "PrintMarginsDialog.h"
#include "ProductReport.h"

#include <QAction>
#include <QActionGroup>
#include <QInputDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStyle>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Pointers to Qt's own preview actions. Any that cannot be found stays null, and every later use
// checks for null first.
struct QtPreviewActions {
    QAction* print = nullptr;
    QAction* pageSetup = nullptr;
    QAction* previousPage = nullptr;
    QAction* nextPage = nullptr;
    QAction* lastPage = nullptr;
    QAction* zoomIn = nullptr;
    QAction* zoomOut = nullptr;
    QAction* fitWidth = nullptr;
    QAction* fitPage = nullptr;
};

// Qt names only the fit actions. The rest come in action groups whose toolbar order is fixed:
// navigation (first, previous, next, last), zoom (out, in) before the page navigation and the
// printer pair (page setup, print) at the end; only the fit, orientation and mode groups are
// checkable.
QtPreviewActions findQtActions(QPrintPreviewDialog& preview, const QToolBar& bar)
{
    QtPreviewActions found;
    found.fitWidth = preview.findChild<QAction*>(QStringLiteral("fitWidthAction"));
    found.fitPage = preview.findChild<QAction*>(QStringLiteral("fitPageAction"));

    const QList<QAction*> onBar = bar.actions();
    // Sorts a group's actions by their place on the toolbar. An action that is not on the bar has
    // index -1 and sorts first.
    auto inBarOrder = [&](QList<QAction*> actions) {
        std::sort(actions.begin(), actions.end(),
                  [&](QAction* a, QAction* b) { return onBar.indexOf(a) < onBar.indexOf(b); });
        return actions;
    };

    std::vector<QList<QAction*>> plainPairs;
    for (QActionGroup* group : preview.findChildren<QActionGroup*>()) {
        const QList<QAction*> actions = inBarOrder(group->actions());
        // Skips empty groups, checkable groups and any group with an action that is not on the
        // bar, since such an action sorts to the front.
        if (actions.isEmpty() || !onBar.contains(actions.first()) || actions.first()->isCheckable())
            continue;
        // The four-action group is navigation; the first-page action at index 0 keeps Qt's text.
        if (actions.size() == 4) {
            found.previousPage = actions[1];
            found.nextPage = actions[2];
            found.lastPage = actions[3];
        } else if (actions.size() == 2) {
            plainPairs.push_back(actions);
        }
    }
    // Sorting the plain pairs by toolbar position tells zoom, which comes earlier, from the
    // printer pair, which comes later.
    std::sort(plainPairs.begin(), plainPairs.end(), [&](const QList<QAction*>& a, const QList<QAction*>& b) {
        return onBar.indexOf(a.first()) < onBar.indexOf(b.first());
    });
    // Unless exactly two pairs are found, zoom, page setup and print stay null; margins is then
    // appended at the end of the bar.
    if (plainPairs.size() == 2) {
        found.zoomOut = plainPairs[0][0];
        found.zoomIn = plainPairs[0][1];
        found.pageSetup = plainPairs[1][0];
        found.print = plainPairs[1][1];
    }
    return found;
}

// Uses the same text for the label, the icon text and the tooltip. A null action is ignored, so
// one that was not found stays as Qt made it.
void name(QAction* action, const char* objectName, const QString& text)
{
    if (!action)
        return;
    action->setObjectName(QString::fromLatin1(objectName));
    action->setText(text);
    action->setIconText(text);
    action->setToolTip(text);
}

// The named buttons show their texts; Qt's extra ones stay icon-only to keep the bar short.
void showText(QToolBar& bar, QAction* action)
{
    // An action with no button on this bar gives no widget and is skipped.
    if (auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action)))
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

} // namespace

ProductReportPreview::ProductReportPreview(const ProductListAccess& list, Dialogs& dialogs, QWidget* parent)
    : list_(list), dialogs_(dialogs), parent_(parent)
{
}

void ProductReportPreview::exec()
{
    // The report is laid out afresh on each call; BuildProductReport carries over the margins
    // edited in an earlier preview.
    BuildProductReport(list_, grid_);

    QPrinter printer(QPrinter::HighResolution);
    // Full-page mode goes with the zero page margins that render sets, so drawing is placed
    // against the whole sheet.
    printer.setFullPage(true);
    QPrintPreviewDialog preview(&printer, parent_);
    preview.setObjectName(QStringLiteral("PrintPreviewWindow"));
    preview.setWindowTitle(QStringLiteral(u"打印预览"));
    // The connection is tied to the local preview, so paint runs only while exec below is running.
    // It is called for the on-screen pages and again when printing.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this](QPrinter* target) { paint(*target); });
    addButtons(preview);
    preview.exec();
}

void ProductReportPreview::addButtons(QPrintPreviewDialog& preview)
{
    auto* bar = preview.findChild<QToolBar*>();
    auto* view = preview.findChild<QPrintPreviewWidget*>();
    // If Qt's dialog has no toolbar or preview widget, the preview runs with Qt's own buttons
    // unchanged.
    if (!bar || !view)
        return;

    const QtPreviewActions qt = findQtActions(preview, *bar);
    name(qt.print, "PrintAction", QStringLiteral(u"打印"));
    name(qt.pageSetup, "PrinterSetupAction", QStringLiteral(u"打印设置"));
    name(qt.previousPage, "PreviousPageAction", QStringLiteral(u"上页"));
    name(qt.nextPage, "NextPageAction", QStringLiteral(u"下页"));
    name(qt.zoomIn, "ZoomInAction", QStringLiteral(u"放大"));
    name(qt.zoomOut, "ZoomOutAction", QStringLiteral(u"缩小"));
    name(qt.fitWidth, "FitWidthAction", QStringLiteral(u"等宽"));
    name(qt.fitPage, "FitHeightAction", QStringLiteral(u"等高"));

    QStyle* style = preview.style();
    // The new actions are children of the preview, so they are destroyed with it when exec
    // returns.
    auto* margins = new QAction(style->standardIcon(QStyle::SP_FileDialogDetailedView), QString(), &preview);
    name(margins, "MarginsAction", QStringLiteral(u"页边距"));
    // After OK, updatePreview asks for the pages again, so paint redraws them with the new
    // margins; Cancel leaves the pages as they were.
    QObject::connect(margins, &QAction::triggered, &preview, [this, &preview, view] {
        if (PrintMarginsDialog::edit(grid_, &preview))
            view->updatePreview();
    });

    auto* goToPage = new QAction(style->standardIcon(QStyle::SP_ArrowRight), QString(), &preview);
    name(goToPage, "GoToPageAction", QStringLiteral(u"到指定页"));
    QObject::connect(goToPage, &QAction::triggered, &preview, [&preview, view] {
        bool ok = false;
        // Bounded from 1 to the page count, and never below 1, so a preview without pages still
        // gives a valid range; returning false in ok on Cancel keeps the current page.
        const int page = QInputDialog::getInt(&preview, QStringLiteral(u"到指定页"),
                                              QStringLiteral(u"页码(1-%1):").arg(view->pageCount()),
                                              view->currentPage(), 1, std::max(view->pageCount(), 1), 1, &ok);
        if (ok)
            view->setCurrentPage(page);
    });

    auto* exit = new QAction(style->standardIcon(QStyle::SP_DialogCloseButton), QString(), &preview);
    name(exit, "ExitAction", QStringLiteral(u"退出"));
    // Exit rejects the preview dialog, which ends exec.
    QObject::connect(exit, &QAction::triggered, &preview, &QDialog::reject);

    // Margins beside Qt's printer pair, go-to after the page navigation, exit last.
    const QList<QAction*> onBar = bar->actions();
    // onBar is the toolbar as it was before any insertion; inserting before the print action
    // itself keeps margins next to it.
    if (qt.print && onBar.contains(qt.print))
        bar->insertAction(qt.print, margins);
    else
        bar->addAction(margins);
    // Example: with lastPage at index 3, goToPage goes before onBar[4]. If lastPage is missing or
    // is the bar's last action, goToPage is appended.
    const int afterLast = qt.lastPage ? int(onBar.indexOf(qt.lastPage)) + 1 : 0;
    if (afterLast > 0 && afterLast < onBar.size())
        bar->insertAction(onBar[afterLast], goToPage);
    else
        bar->addAction(goToPage);
    bar->addSeparator();
    bar->addAction(exit);

    // Only these actions get text under their icons; nulls from actions that were not found are
    // skipped.
    for (QAction* action : {qt.print, margins, qt.pageSetup, qt.previousPage, qt.nextPage, goToPage, qt.zoomIn,
                            qt.zoomOut, qt.fitWidth, qt.fitPage, exit})
        if (action)
            showText(*bar, action);

    // Wide enough that no named button hides behind the toolbar's overflow arrow, screen permitting.
    const QRect screen = preview.screen()->availableGeometry();
    // Example: a 900-pixel toolbar on a 1366 x 728 screen gives a width of 924 and a height of
    // 720, and the height is never more than 728.
    preview.resize(std::min(bar->sizeHint().width() + 24, screen.width()),
                   std::min(std::max(preview.height(), 720), screen.height()));
}

void ProductReportPreview::paint(QPrinter& printer)
{
    // A Printed result can still leave the printer in its Error state; that case falls through to
    // the same message as a part-way failure.
    switch (ReportRenderer(grid_).render(printer)) {
    case ReportRenderer::Result::Printed:
        if (printer.printerState() != QPrinter::Error)
            return;
        [[fallthrough]];
    case ReportRenderer::Result::FailedPartWay:
        dialogs_.inform(gbk("打印表格出错,请检查打印设置或稍候重试!"), gbk("错误"), MessageIcon::Error);
        return;
    // The painter could not begin on the printer, so nothing was drawn.
    case ReportRenderer::Result::DeviceNotReady:
        dialogs_.inform(gbk("打印机初始化出错,请检查打印设置!"), gbk("错误"), MessageIcon::Error);
        return;
    }
}
