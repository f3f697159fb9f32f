// The buttons of the report preview: names, texts and what each does, whatever language Qt's own
// texts are in; the margins dialog, going to a page and closing the preview.
#include "ExportFixture.h"
#include "FakeDialogs.h"
#include "PrintMarginsDialog.h"
#include "ProductReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>

#include <functional>
#include <memory>

namespace {

// Gives Qt's preview texts that no code could know in advance.
class ScramblingTranslator : public QTranslator {
public:
    // Answers only for the QPrintPreviewDialog context. An empty result leaves every other text
    // untranslated, and each preview text comes back as its upper-cased source between § marks,
    // which matches none of the texts in kButtons.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArrayView(context) != "QPrintPreviewDialog")
            return {};
        return QStringLiteral(u"§") + QString::fromLatin1(source).toUpper() + u'§';
    }
    // Reporting non-empty makes the application consult this translator even though it loads no
    // file.
    bool isEmpty() const override { return false; }
};

// Object name of each preview action paired with the text its toolbar button must show. The same
// Chinese texts are expected in every data row of buttonsNamedAndWorking, so the report has to set
// them itself rather than rely on Qt's translation.
const std::pair<const char*, QString> kButtons[] = {
    {"PrintAction", QStringLiteral(u"打印")},        {"MarginsAction", QStringLiteral(u"页边距")},
    {"PrinterSetupAction", QStringLiteral(u"打印设置")}, {"PreviousPageAction", QStringLiteral(u"上页")},
    {"NextPageAction", QStringLiteral(u"下页")},     {"GoToPageAction", QStringLiteral(u"到指定页")},
    {"ZoomInAction", QStringLiteral(u"放大")},       {"ZoomOutAction", QStringLiteral(u"缩小")},
    {"FitWidthAction", QStringLiteral(u"等宽")},     {"FitHeightAction", QStringLiteral(u"等高")},
    {"ExitAction", QStringLiteral(u"退出")},
};

// Replaces the fixture's rows with 200 products of stock 1. That is enough for the preview to lay
// out at least three pages, which the paging, go-to-page and margin tests depend on.
void useLongList(ListFixture& f)
{
    std::vector<std::vector<std::string>> rows;
    for (int r = 1; r <= 200; ++r)
        rows.push_back({gbk("货品") + std::to_string(r), "K", "", "", "1", ""});
    f.setRows(rows);
}

// Runs the preview modally and hands it to body once it is up; closes it if body did not.
void whilePreviewOpen(ProductReportPreview& report, const std::function<void(QPrintPreviewDialog&)>& body)
{
    // The guard is the timer's context. If exec returns before the timer fires, destroying the
    // guard drops the lambda, so it never runs with dangling references to this frame.
    QObject guard;
    // A zero-delay timer fires only once report.exec() has entered the preview's modal event loop.
    // At that point the active modal widget is the preview.
    QTimer::singleShot(0, &guard, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        body(*preview);
        // Rejecting a preview that body left open makes exec() return, so the test cannot hang on
        // a visible dialog.
        if (preview->isVisible())
            preview->reject();
    });
    report.exec();
}

// Triggers the action and hands the modal dialog it opens to answer; rejects it if still open.
void answerDialog(QAction* action, const std::function<void(QDialog*)>& answer)
{
    // Same pattern as whilePreviewOpen, one level down. The timer fires inside the nested modal
    // loop of whatever dialog the action opens.
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // If the preview is still the active modal widget, the action opened no dialog of its own,
        // and answer is not run.
        if (!dialog || qobject_cast<QPrintPreviewDialog*>(dialog))
            return;
        answer(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    // trigger() blocks in the opened dialog's exec() until the lambda above closes it, so callers
    // can read the outcome right after this returns.
    action->trigger();
}

// Returns null when the name matches no action or more than one. A duplicated object name
// therefore counts as a missing button.
QAction* action(QPrintPreviewDialog& preview, const char* objectName)
{
    const auto found = preview.findChildren<QAction*>(QString::fromLatin1(objectName));
    return found.size() == 1 ? found.first() : nullptr;
}

// Clicks the toolbar button as the user does; Qt wires zooming to the buttons, not the actions.
void click(QPrintPreviewDialog& preview, const char* objectName)
{
    auto* bar = preview.findChild<QToolBar*>();
    QAction* a = action(preview, objectName);
    // If there is no toolbar, no action, or no tool button for the action, nothing is clicked, and
    // the page and zoom checks that follow see unchanged values.
    if (auto* button = bar && a ? qobject_cast<QToolButton*>(bar->widgetForAction(a)) : nullptr)
        button->click();
}

QPrintPreviewWidget* view(QPrintPreviewDialog& preview)
{
    // The page view embedded in the preview; page count, current page and zoom are read from it.
    return preview.findChild<QPrintPreviewWidget*>();
}

} // namespace

// Each test opens the report preview modally, works its buttons from a timer, and checks what it
// recorded once exec() has returned.
class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    void buttonsNamedAndWorking_data();
    void buttonsNamedAndWorking();
    void printAndPrinterSetupOpenTheirDialogs();
    void marginsOkAppliesAndRepaints();
    void marginsCancelChangesNothing();
    void editedPageMarginsCarryOverToTheNextReport();
    void goToPage();
    void exitClosesThePreview();
};

// Three data rows: no translator, Qt's zh_CN catalogue, and the scrambling translator.
void TestReportPreview::buttonsNamedAndWorking_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Qt's own texts") << QString();
    QTest::newRow("Qt's Chinese translation") << QStringLiteral("zh_CN");
    QTest::newRow("texts nobody knows") << QStringLiteral("scrambled");
}

void TestReportPreview::buttonsNamedAndWorking()
{
    QFETCH(QString, language);
    std::unique_ptr<QTranslator> translator;
    // The translator is installed before the report is built, so Qt's preview texts are already
    // translated when the preview creates its actions.
    if (language == QLatin1String("scrambled")) {
        translator = std::make_unique<ScramblingTranslator>();
    } else if (!language.isEmpty()) {
        translator = std::make_unique<QTranslator>();
        // Looks for the qtbase catalogue in Qt's installed translations directory; the row is
        // skipped when it is not there.
        if (!translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QSKIP("Qt's translation is not installed");
    }
    if (translator)
        QVERIFY(QCoreApplication::installTranslator(translator.get()));
    // Removes the translator on every exit from the test, including an early return from a failed
    // check, so later data rows start with Qt's own texts.
    const auto uninstall = qScopeGuard([&] {
        if (translator)
            QCoreApplication::removeTranslator(translator.get());
    });

    ListFixture f;
    useLongList(f);
    FakeDialogs dialogs;
    ProductReportPreview report(f.list(), dialogs, nullptr);

    // Results are only gathered inside the preview. A QCOMPARE inside the lambda would return from
    // the lambda alone, so every check runs after exec().
    QMap<QString, QString> texts;
    QStringList notOnBar, textHidden;
    int pages = 0, afterNext = 0, afterPrevious = 0;
    qreal zoom = 0, zoomedIn = 0, zoomedOut = 0;
    QPrintPreviewWidget::ZoomMode fitHeight{}, fitWidth{};
    whilePreviewOpen(report, [&](QPrintPreviewDialog& preview) {
        auto* bar = preview.findChild<QToolBar*>();
        auto* v = view(preview);
        if (!bar || !v)
            return;
        // A button is listed as hidden when it shows only its icon or when its text differs from
        // the expected one, even if the action's text is right.
        for (const auto& [name, text] : kButtons) {
            QAction* a = action(preview, name);
            if (!a)
                continue;
            texts[QString::fromLatin1(name)] = a->text();
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            if (!button)
                notOnBar << QString::fromLatin1(name);
            else if (button->toolButtonStyle() == Qt::ToolButtonIconOnly || button->text() != text)
                textHidden << QString::fromLatin1(name);
        }
        // Pages are numbered from 1. Next from page 1 should reach 2 and Previous should return to
        // 1.
        pages = v->pageCount();
        click(preview, "NextPageAction");
        afterNext = v->currentPage();
        click(preview, "PreviousPageAction");
        afterPrevious = v->currentPage();
        // One zoom-in step followed by two zoom-out steps should end below the starting factor.
        zoom = v->zoomFactor();
        click(preview, "ZoomInAction");
        zoomedIn = v->zoomFactor();
        click(preview, "ZoomOutAction");
        click(preview, "ZoomOutAction");
        zoomedOut = v->zoomFactor();
        // The fit-height button is expected to set FitInView and the fit-width button FitToWidth.
        click(preview, "FitHeightAction");
        fitHeight = v->zoomMode();
        click(preview, "FitWidthAction");
        fitWidth = v->zoomMode();
    });

    // A missing action leaves its entry empty, so this comparison fails for it.
    for (const auto& [name, text] : kButtons)
        QCOMPARE(texts.value(QString::fromLatin1(name)), text);
    QCOMPARE(notOnBar, QStringList());
    QCOMPARE(textHidden, QStringList());
    // The 200-row list must need at least three pages, otherwise the Next and Previous checks
    // prove nothing.
    QVERIFY(pages >= 3);
    QCOMPARE(afterNext, 2);
    QCOMPARE(afterPrevious, 1);
    QVERIFY(zoomedIn > zoom);
    QVERIFY(zoomedOut < zoom);
    QCOMPARE(fitHeight, QPrintPreviewWidget::FitInView);
    QCOMPARE(fitWidth, QPrintPreviewWidget::FitToWidth);
}

// Which of the two Qt shows for printing depends on whether a real printer is installed.
void TestReportPreview::printAndPrinterSetupOpenTheirDialogs()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    FakeDialogs dialogs;
    ProductReportPreview report(f.list(), dialogs, nullptr);

    QString printOpened, setupOpened;
    whilePreviewOpen(report, [&](QPrintPreviewDialog& preview) {
        // The page setup dialog is answered first; both dialogs are recorded by their class and
        // then rejected by answerDialog.
        if (QAction* a = action(preview, "PrinterSetupAction"))
            answerDialog(a, [&](QDialog* d) { setupOpened = QString::fromLatin1(d->metaObject()->className()); });
        if (QAction* a = action(preview, "PrintAction"))
            answerDialog(a, [&](QDialog* d) {
                if (qobject_cast<QPrintDialog*>(d))
                    printOpened = QStringLiteral("print dialog");
                else if (qobject_cast<QFileDialog*>(d))
                    printOpened = QStringLiteral("PDF file dialog");
            });
    });
    QCOMPARE(setupOpened, QStringLiteral("QPageSetupDialog"));
    QVERIFY2(!printOpened.isEmpty(), "printing opened neither the print dialog nor the PDF file dialog");
    // FakeDialogs records every message box, and neither dialog may raise one.
    QVERIFY(dialogs.boxes.empty());
}

void TestReportPreview::marginsOkAppliesAndRepaints()
{
    ListFixture f;
    useLongList(f);
    FakeDialogs dialogs;
    ProductReportPreview report(f.list(), dialogs, nullptr);

    // Seven margins in units of 0.1 mm, in form order. The top margin of 1000 is the spin boxes'
    // maximum.
    const ReportGrid::PrintMargins entered{100, 90, 1000, 70, 60, 50, 40};
    QString title;
    QStringList labels, names;
    std::vector<std::pair<int, int>> ranges;
    ReportGrid::PrintMargins shown{};
    int pagesBefore = 0, pagesAfter = 0, repaints = 0;
    whilePreviewOpen(report, [&](QPrintPreviewDialog& preview) {
        auto* v = view(preview);
        QAction* margins = action(preview, "MarginsAction");
        if (!v || !margins)
            return;
        pagesBefore = v->pageCount();
        // paintRequested is counted from here on, so only repaints caused by the margins dialog
        // are seen.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&] { ++repaints; });
        answerDialog(margins, [&](QDialog* d) {
            title = d->windowTitle();
            auto* form = d->findChild<QFormLayout*>();
            // Expects exactly seven form rows, each a label beside a spin box; any other layout
            // leaves the lists short and the checks below fail.
            if (!form || form->rowCount() != 7)
                return;
            for (int i = 0; i < 7; ++i) {
                auto* label = qobject_cast<QLabel*>(form->itemAt(i, QFormLayout::LabelRole)->widget());
                auto* box = qobject_cast<QSpinBox*>(form->itemAt(i, QFormLayout::FieldRole)->widget());
                if (!label || !box)
                    return;
                labels << label->text();
                names << box->objectName();
                ranges.emplace_back(box->minimum(), box->maximum());
                // Records the value shown before entering the new one, which checks the dialog's
                // initial state and its order in one pass.
                shown[i] = box->value();
                box->setValue(entered[i]);
            }
            d->accept();
        });
        // Read after answerDialog returns, that is, after the accepted dialog has had the chance
        // to relayout the preview.
        pagesAfter = v->pageCount();
    });

    QCOMPARE(title, QStringLiteral(u"页边距设置(单位: 0.1毫米)"));
    QCOMPARE(labels, (QStringList{QStringLiteral(u"左边距"), QStringLiteral(u"右边距"), QStringLiteral(u"上边距"),
                                  QStringLiteral(u"下边距"), QStringLiteral(u"页眉"), QStringLiteral(u"页脚"),
                                  QStringLiteral(u"页眉与表格间距")}));
    QCOMPARE(names.size(), 7);
    // Converting the names to a set checks that the seven spin boxes have distinct object names.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 7);
    QCOMPARE(ranges, (std::vector<std::pair<int, int>>(7, {0, 1000})));
    // The defaults the dialog must show on first opening, in the same order as the labels.
    QCOMPARE(shown, (ReportGrid::PrintMargins{40, 40, 20, 20, 80, 60, 60}));
    QCOMPARE(report.grid().printMargins(), entered);
    // Top is the third field, so reading it by name must give the 1000 entered there.
    QCOMPARE(report.grid().printMargin(PrintMargin::Top), 1000);
    QVERIFY(repaints >= 1);
    // 10 cm more at the top leaves room for fewer rows on each page.
    QVERIFY2(pagesAfter > pagesBefore, qPrintable(QStringLiteral("%1 -> %2").arg(pagesBefore).arg(pagesAfter)));
}

void TestReportPreview::marginsCancelChangesNothing()
{
    ListFixture f;
    useLongList(f);
    FakeDialogs dialogs;
    ProductReportPreview report(f.list(), dialogs, nullptr);

    // answered is true only if the dialog had spin boxes to change, so the cancel check cannot
    // pass on an empty dialog.
    bool answered = false;
    int repaints = 0;
    whilePreviewOpen(report, [&](QPrintPreviewDialog& preview) {
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&] { ++repaints; });
        if (QAction* margins = action(preview, "MarginsAction"))
            answerDialog(margins, [&](QDialog* d) {
                // Every box is set to 500 before cancelling; none of these values may reach the
                // grid.
                for (QSpinBox* box : d->findChildren<QSpinBox*>())
                    box->setValue(500);
                answered = !d->findChildren<QSpinBox*>().isEmpty();
                d->reject();
            });
    });
    QVERIFY(answered);
    QCOMPARE(report.grid().printMargins(), (ReportGrid::PrintMargins{40, 40, 20, 20, 80, 60, 60}));
    // A cancelled dialog must not ask the preview to repaint.
    QCOMPARE(repaints, 0);
}

// Edited margins stay in the grid: the next press lays the report out anew but keeps the page
// margins the user chose; only the header band and the gap are the report's own.
void TestReportPreview::editedPageMarginsCarryOverToTheNextReport()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    FakeDialogs dialogs;
    ProductReportPreview report(f.list(), dialogs, nullptr);

    // The first preview sets all seven fields to 123 and accepts them.
    whilePreviewOpen(report, [&](QPrintPreviewDialog& preview) {
        if (QAction* margins = action(preview, "MarginsAction"))
            answerDialog(margins, [&](QDialog* d) {
                for (QSpinBox* box : d->findChildren<QSpinBox*>())
                    box->setValue(123);
                d->accept();
            });
    });
    QCOMPARE(report.grid().printMargins(), (ReportGrid::PrintMargins{123, 123, 123, 123, 123, 123, 123}));

    ReportGrid::PrintMargins shown{};
    // The second exec() builds the report again. Its dialog is only read, then rejected by
    // answerDialog.
    whilePreviewOpen(report, [&](QPrintPreviewDialog& preview) {
        if (QAction* margins = action(preview, "MarginsAction"))
            answerDialog(margins, [&](QDialog* d) {
                auto* form = d->findChild<QFormLayout*>();
                for (int i = 0; form && i < 7 && i < form->rowCount(); ++i)
                    if (auto* box = qobject_cast<QSpinBox*>(form->itemAt(i, QFormLayout::FieldRole)->widget()))
                        shown[i] = box->value();
            });
    });
    // Fields 4 and 6 go back to their defaults, 80 and 60, while the four page margins and field 5
    // keep 123.
    QCOMPARE(shown, (ReportGrid::PrintMargins{123, 123, 123, 123, 80, 123, 60}));
}

void TestReportPreview::goToPage()
{
    ListFixture f;
    useLongList(f);
    FakeDialogs dialogs;
    ProductReportPreview report(f.list(), dialogs, nullptr);

    QString title;
    int pages = 0, minimum = 0, maximum = 0, afterOk = 0, afterCancel = 0;
    whilePreviewOpen(report, [&](QPrintPreviewDialog& preview) {
        auto* v = view(preview);
        QAction* goTo = action(preview, "GoToPageAction");
        if (!v || !goTo)
            return;
        // The page count is captured before the dialog opens, so the dialog's maximum can be
        // compared with it.
        pages = v->pageCount();
        answerDialog(goTo, [&](QDialog* d) {
            auto* input = qobject_cast<QInputDialog*>(d);
            if (!input)
                return;
            title = input->windowTitle();
            minimum = input->intMinimum();
            maximum = input->intMaximum();
            // Chooses page 3 and accepts, so the view should move from page 1 to page 3.
            input->setIntValue(3);
            input->accept();
        });
        afterOk = v->currentPage();
        // A cancelled second visit with 1 entered must leave the view on page 3.
        answerDialog(goTo, [&](QDialog* d) {
            if (auto* input = qobject_cast<QInputDialog*>(d))
                input->setIntValue(1);
            d->reject();
        });
        afterCancel = v->currentPage();
    });

    QVERIFY(pages >= 3);
    QCOMPARE(title, QStringLiteral(u"到指定页"));
    QCOMPARE(minimum, 1);
    QCOMPARE(maximum, pages);
    QCOMPARE(afterOk, 3);
    QCOMPARE(afterCancel, 3);
}

void TestReportPreview::exitClosesThePreview()
{
    ListFixture f;
    QVERIFY(f.loadSeed());
    FakeDialogs dialogs;
    // The preview is given a parent widget here, unlike most tests in this file.
    QWidget owner;
    ProductReportPreview report(f.list(), dialogs, &owner);

    // visibleAfter starts as true, so the test fails if no Exit action is found and nothing is
    // read.
    bool found = false, visibleAfter = true;
    whilePreviewOpen(report, [&](QPrintPreviewDialog& preview) {
        if (QAction* exit = action(preview, "ExitAction")) {
            found = true;
            exit->trigger();
            // Read straight after trigger(); the action alone must have hidden the preview.
            visibleAfter = preview.isVisible();
        }
    });
    QVERIFY(found);
    QVERIFY(!visibleAfter);
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
