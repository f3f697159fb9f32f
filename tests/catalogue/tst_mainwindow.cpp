// The main window on the offscreen platform over a real table file in a temporary folder:
// start-up, layout rules, the selection rule, search, deletion, row shading and the low-stock
// marking and filter as the user meets them.
#include "CatalogueFixture.h"
#include "FakeDialogs.h"
#include "LayoutChecks.h"
#include "LowStockWindow.h"
#include "MainWindow.h"
#include "ProductListView.h"
#include "RowShading.h"

#include <QApplication>
#include <QCheckBox>
#include <QSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTest>

#include <map>
#include <memory>

namespace {

// The colour of shaded rows; the tests find it at positions 0 and 2 and white at position 1.
const QColor kShaded(242, 249, 253);
const QColor kWhite(255, 255, 255);
// The five buttons that follow whether the list has a record; the tests check that they are all
// enabled or all disabled together.
const char* const kRecordButtons[] = {"SalesOutboundButton", "ModifyProductButton", "DeleteProductButton",
                                      "ExportButton", "SearchButton"};

// dir is declared first, so runDirectory and tablePath are taken from the new temporary folder
// during construction. The window itself is created only when create() or start() is called.
struct Window {
    QTemporaryDir dir;
    std::string runDirectory = dir.path().toStdString();
    std::string tablePath = productTablePath(runDirectory);
    RecordStore store;
    FakeDialogs dialogs;
    // The number of times each hand-over signal was emitted, keyed by a short name; a key that was
    // never counted reads as 0 through operator[].
    std::map<std::string, int> handedOver;
    std::vector<std::string> editorCaptions;
    std::unique_ptr<MainWindow> window;

    void create()
    {
        // Each connection uses the window as its context object, so it goes away together with the
        // window.
        window = std::make_unique<MainWindow>(runDirectory, store, dialogs);
        MainWindow* w = window.get();
        auto count = [this, w](auto signal, const char* name) {
            QObject::connect(w, signal, w, [this, name] { ++handedOver[name]; });
        };
        count(&MainWindow::saleRequested, "sales");
        count(&MainWindow::salesRecordsRequested, "records");
        QObject::connect(w, &MainWindow::productEditorRequested, w,
                         [this](EditorMode mode) { editorCaptions.push_back(editorCaption(mode)); });
        count(&MainWindow::exportRequested, "export");
        count(&MainWindow::printRequested, "print");
        count(&MainWindow::aboutRequested, "about");
        count(&MainWindow::salesChartRequested, "chart");
        count(&MainWindow::scanSaleRequested, "scan sale");
        count(&MainWindow::noticePressed, "notice");
        count(&MainWindow::statusBarPressed, "status");
        count(&MainWindow::bannerReleased, "banner");
    }
    bool start()
    {
        // A test can call create() first to look at the window before it has been shown.
        if (!window)
            create();
        window->show();
        // Activation is what opens or writes the table; the creation-only test finds no file
        // before it.
        return QTest::qWaitForWindowActive(window.get());
    }

    // Looks the control up by object name; the result is null when no child of type T has that
    // name.
    template <class T = QWidget> T* control(const char* name) const { return window->findChild<T*>(QLatin1String(name)); }
    ProductListView* list() const { return control<ProductListView>("ProductList"); }
    QString shown(int row, int column) const { return list()->model()->index(row, column).data().toString(); }
    QStringList itemNumbers() const
    {
        QStringList items;
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            items << shown(row, 1);
        return items;
    }
    bool recordButtonsEnabled(bool enabled) const
    {
        for (const char* name : kRecordButtons)
            if (control(name)->isEnabled() != enabled)
                return false;
        return true;
    }
    void click(const char* name) { QTest::mouseClick(control(name), Qt::LeftButton); }
    // The rectangle of the row's stock cell, column 4.
    QRect rowRect(int row) const { return list()->visualRect(list()->model()->index(row, 4)); }
    // Fifty pixels in and 40 below the bottom of the last row: empty viewport space that a click
    // lands on without hitting any row.
    QPoint belowRows() const { return QPoint(50, rowRect(list()->model()->rowCount() - 1).bottom() + 40); }
    // Pixels of the row drawn in a strong red: the text of a low-stock row, nothing else.
    int redPixels(int row) const
    {
        // The viewport is grabbed each time, so the count reflects the current painting. The
        // region spans column 0 through column 5.
        const QImage image = list()->viewport()->grab().toImage();
        const QRect cells = list()->visualRect(list()->model()->index(row, 0))
                                .united(list()->visualRect(list()->model()->index(row, 5)));
        int red = 0;
        for (int y = cells.top(); y <= cells.bottom(); ++y)
            for (int x = cells.left(); x <= cells.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts a pixel as red when red is above 140 and both green and blue are below
                // 90.
                red += c.red() > 140 && c.green() < 90 && c.blue() < 90;
            }
        return red;
    }
    // No row selected and no focus mark, so every row shows its own colours.
    void unselect()
    {
        // The click below the rows clears the selection, and focusing the search box removes the
        // focus mark from the list.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, belowRows());
        control("SearchBox")->setFocus();
    }
    QColor rowBackground(int row) const
    {
        const QImage image = list()->viewport()->grab().toImage();
        // Samples a point 40 pixels right of the centre of the row's stock cell.
        return image.pixelColor(rowRect(row).center().x() + 40, rowRect(row).center().y());
    }
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // The window is created but never shown, so these are its state before activation.
    void createdWindowHasRecordButtonsDisabled()
    {
        Window w;
        w.create();
        QCOMPARE(w.window->windowTitle(), QStringLiteral("Orvanto进销存免费精简版 V1.1"));
        QCOMPARE(w.window->geometry(), QRect(50, 50, 1024, 740));
        QVERIFY(w.recordButtonsEnabled(false));
        for (const char* name : {"SalesRecordsButton", "NewProductButton", "PrintReportButton", "AboutButton"})
            QVERIFY(w.control(name)->isEnabled());
        QVERIFY(w.control("BannerPicture")->isHidden());
        QCOMPARE(w.list()->model()->columnCount(), 0);
        // Before activation no table file exists yet.
        QVERIFY(!QFile::exists(QString::fromStdString(w.tablePath))); // nothing happens before activation
    }

    void firstStartWritesSeedAndShowsSampleProducts()
    {
        Window w;
        QVERIFY(w.start());
        // The first start writes the seed bytes exactly, shows no box and leaves the wait cursor
        // balanced.
        QCOMPARE(readFile(w.tablePath), ProductSeedFile());
        QVERIFY(w.dialogs.boxes.empty());
        QCOMPARE(w.dialogs.waitCursorDepth, 0);

        const QStringList titles{"名称", "货号", "单价", "单位", "库存", "备注"};
        // The price is shown with the 元 unit appended; the other columns show the stored text as
        // it is.
        const QStringList first{"测试商品", "K001", "25 元", "个", "100", "T恤"};
        for (int column = 0; column < 6; ++column) {
            QCOMPARE(w.list()->model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
            QCOMPARE(w.shown(0, column), first[column]);
        }
        QCOMPARE(w.itemNumbers(), QStringList({"K001", "K002", "K003", "K004"}));
        QCOMPARE(w.window->productList().selectedRow(), 0);
        QVERIFY(w.recordButtonsEnabled(true));
        // After start-up the list has the focus, and its font is 14 pixels.
        QVERIFY(w.list()->hasFocus());
        QCOMPARE(w.list()->font().pixelSize(), 14);
    }

    // Two files that are not usable tables: plain text, and "WCDB" followed by 200 zero bytes.
    // Each must produce its own message.
    void existingTableIsNeverReplaced_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("not a table") << QByteArray("these are not the bytes of a table") << QByteArray("指定文件不是数据库文件");
        QTest::newRow("password table") << QByteArray("WCDB").append(QByteArray(200, '\0'))
                                        << QByteArray("未提供数据库访问密码或提供了错误的密码");
    }
    void existingTableIsNeverReplaced()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, message);
        Window w;
        QVERIFY(writeFile(w.tablePath, content.toStdString()));
        QVERIFY(w.start());
        // The file's bytes are left exactly as they were.
        QCOMPARE(readFile(w.tablePath), content.toStdString());
        QCOMPARE(w.dialogs.boxes.size(), size_t(1));
        // The expected message is converted with gbk, the same way the box text is compared.
        QCOMPARE(w.dialogs.boxes.front().text, gbk(message.toStdString()));
        QCOMPARE(w.dialogs.boxes.front().title, std::string());
        QCOMPARE(w.dialogs.boxes.front().icon, MessageIcon::None);
        // No columns and no rows, so the record buttons stay disabled.
        QCOMPARE(w.list()->model()->columnCount(), 0);
        QCOMPARE(w.list()->model()->rowCount(), 0);
        QVERIFY(w.recordButtonsEnabled(false));
        QCOMPARE(w.dialogs.waitCursorDepth, 0);
    }

    void resizeFollowsWindowSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("design size") << QSize(1024, 740);
        QTest::newRow("smaller") << QSize(800, 600);
        QTest::newRow("larger") << QSize(1300, 977);
        QTest::newRow("odd width") << QSize(1111, 700);
    }
    // Worked at 1024x740: the list is (6, 96, 1004, 544), the banner's x is 665, and each column
    // is (1024-50)/6 = 162 wide, the division dropping the remainder. At 1111 wide each column is
    // 176. The search button and notice keep fixed places whatever the size.
    void resizeFollowsWindowSize()
    {
        QFETCH(QSize, size);
        Window w;
        QVERIFY(w.start());
        w.window->resize(size);
        QTRY_COMPARE(w.window->size(), size);
        const int width = size.width();
        QCOMPARE(w.list()->geometry(), QRect(6, 96, width - 20, size.height() - 196));
        QCOMPARE(w.control("BannerPicture")->geometry(), QRect(width - 359, 1, 350, 50));
        // The header starts 11 pixels above the client area and spans its full width.
        QCOMPARE(w.control("HeaderLabel")->geometry(), QRect(0, -11, width, 64));
        for (int column = 0; column < 6; ++column)
            QCOMPARE(w.list()->columnWidth(column), (width - 50) / 6);
        QCOMPARE(w.control("SearchButton")->geometry(), QRect(948, 58, 55, 32));
        QCOMPARE(w.control("NoticeLabel")->geometry(), QRect(12, -17, 567, 64));
    }

    // At its design size no text is covered and every caption fits; the header and the notice
    // start above the client area, as the form places them.
    void designLayoutKeepsControlsApart()
    {
        Window w;
        QVERIFY(w.start());
        // Only the header and notice are exempt from the overlap check.
        VERIFY_LAYOUT(*w.window, layout::Allowances{{"HeaderLabel", "NoticeLabel"}, {}});
    }

    // A click below the rows clears the selection but leaves the current row, so the record
    // buttons stay enabled and their handlers meet "no selected row".
    void emptyAreaClickKeepsButtonsEnabled()
    {
        Window w;
        QVERIFY(w.start());
        // Row 1 is clicked first, so it becomes both the selected and the current row.
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, w.rowRect(1).center());
        QCOMPARE(w.window->productList().selectedRow(), 1);

        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, w.belowRows());
        QCOMPARE(w.window->productList().selectedRow(), -1);
        QCOMPARE(w.list()->currentIndex().row(), 1);
        QVERIFY(w.recordButtonsEnabled(true));

        // With no selected row, export shows its no-data box and hands nothing over.
        w.click("ExportButton");
        QCOMPARE(w.dialogs.boxes.size(), size_t(1));
        QCOMPARE(w.dialogs.boxes.back().text, gbk("当前商品列表没有数据！"));
        QCOMPARE(w.handedOver["export"], 0);
        w.click("SalesOutboundButton");
        // The sale is still handed over with no selected row, and so is a double-click on empty
        // space.
        QCOMPARE(w.handedOver["sales"], 1);
        QTest::mouseDClick(w.list()->viewport(), Qt::LeftButton, {}, w.belowRows());
        QCOMPARE(w.handedOver["sales"], 2);

        w.window->productList().selectRow(1); // the current row again, now from the program
        QCOMPARE(w.window->productList().selectedRow(), 1);
        // Down moves from row 1 to row 2, and Return on the list hands over a sale.
        QTest::keyClick(w.list(), Qt::Key_Down);
        QCOMPARE(w.window->productList().selectedRow(), 2);
        QTest::keyClick(w.list(), Qt::Key_Return);
        QCOMPARE(w.handedOver["sales"], 3);
        w.click("ExportButton");
        // With a selected row again, export is handed over.
        QCOMPARE(w.handedOver["export"], 1);
    }

    void toolbarHandsOver()
    {
        Window w;
        QVERIFY(w.start());
        w.click("NewProductButton");
        w.click("ModifyProductButton");
        // Each editor request is recorded with its caption, new product first and then modify, and
        // the window keeps the last caption.
        QCOMPARE(w.editorCaptions, gbkList({"新建商品", "修改商品信息"}));
        QCOMPARE(w.window->editorCaption(), gbk("修改商品信息"));
        for (auto [button, hook] : {std::pair{"SalesRecordsButton", "records"}, {"PrintReportButton", "print"},
                                    {"AboutButton", "about"}, {"SalesOutboundButton", "sales"}}) {
            w.click(button);
            QCOMPARE(w.handedOver[hook], 1);
        }
        // The notice and the status bar hand over on a press.
        QTest::mousePress(w.control("NoticeLabel"), Qt::LeftButton, {}, QPoint(20, 30));
        QCOMPARE(w.handedOver["notice"], 1);
        QTest::mousePress(w.control("StatusBar"), Qt::LeftButton);
        QCOMPARE(w.handedOver["status"], 1);
        w.control("BannerPicture")->show();
        // The banner is hidden at start and shown here. A right click hands nothing over; only a
        // left click counts.
        QTest::mouseClick(w.control("BannerPicture"), Qt::RightButton);
        QCOMPARE(w.handedOver["banner"], 0);
        QTest::mouseClick(w.control("BannerPicture"), Qt::LeftButton);
        QCOMPARE(w.handedOver["banner"], 1);
    }

    // The 更多 button sits in the gap between 关于 and the search box, whatever the window's
    // width, and its menu's 销售图表 hands over like a toolbar button.
    void moreMenuHandsOver()
    {
        // The 关于 button keeps (668, 58, 70, 32) and the search box (796, 60, 144, 28) at all three
        // widths, so the 更多 button must fit between x 738 and 795.
        Window w;
        QVERIFY(w.start());
        auto* more = w.control<QToolButton>("MoreButton");
        QVERIFY(more && more->menu());
        QCOMPARE(more->accessibleName(), QStringLiteral("更多"));
        for (int width : {800, 1024, 1300}) {
            w.window->resize(width, 740);
            QTRY_COMPARE(w.window->width(), width);
            QVERIFY(more->isVisible());
            // This is checked for each width, so 更多 must not drift with the window's width.
            QVERIFY(more->geometry().left() > w.control("AboutButton")->geometry().right());
            QVERIFY(more->geometry().right() < w.control("SearchBox")->geometry().left());
            QCOMPARE(w.control("AboutButton")->geometry(), QRect(668, 58, 70, 32));
            QCOMPARE(w.control("SearchBox")->geometry(), QRect(796, 60, 144, 28));
        }
        auto* chart = more->menu()->findChild<QAction*>(QStringLiteral("SalesChartAction"));
        QVERIFY(chart && more->menu()->actions().contains(chart));
        QCOMPARE(chart->text(), QStringLiteral("销售图表"));
        // Triggering the menu action directly counts the same as choosing it from the open menu.
        chart->trigger();
        QCOMPARE(w.handedOver["chart"], 1);
    }

    // 扫码出库 starts off; the user's switch is told to whoever keeps it, the program's is not.
    void scanSaleSwitch()
    {
        // The menu action is checkable and starts unchecked, with scanSale() false.
        Window w;
        QVERIFY(w.start());
        auto* more = w.control<QToolButton>("MoreButton");
        auto* scan = more->menu()->findChild<QAction*>(QStringLiteral("ScanSaleAction"));
        QVERIFY(scan && more->menu()->actions().contains(scan));
        QCOMPARE(scan->text(), QStringLiteral("扫码出库"));
        QVERIFY(scan->isCheckable() && !scan->isChecked() && !w.window->scanSale());
        QSignalSpy told(w.window.get(), &MainWindow::scanSaleToggled);
        // A trigger, as a user's choice, emits scanSaleToggled(true).
        scan->trigger();
        QVERIFY(w.window->scanSale());
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.front().front().toBool(), true);
        // setScanSale from the program unchecks the action and emits nothing, so the spy's count
        // stays at 1.
        w.window->setScanSale(false);
        QVERIFY(!scan->isChecked() && !w.window->scanSale());
        QCOMPARE(told.size(), 1);
    }

    // With 扫码出库 on, a whole item number hands its one product to the sale, alone in the list
    // and selected; anything else is the search as it is with the switch off.
    void scannedItemNumberOrSearch_data()
    {
        // The list has a second K002 appended after the four seed rows, so "all" ends with it.
        // Matching for a whole item number ignores letter case and leading or trailing blanks, the
        // full-width blank among them. With two K002 rows nothing is handed over, and the search
        // shows both.
        QTest::addColumn<bool>("scanOn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sold");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("boxes");

        const QStringList all{"K001", "K002", "K003", "K004", "K002"};
        QTest::newRow("whole item number") << true << "k004 " << true << QStringList{"K004"} << 0;
        QTest::newRow("full-width blank") << true << "　K003" << true << QStringList{"K003"} << 0;
        QTest::newRow("switch off") << false << "K004" << false << QStringList{"K004"} << 0;
        QTest::newRow("two products share it") << true << "K002" << false << QStringList{"K002", "K002"} << 0;
        QTest::newRow("part of item numbers") << true << "K00" << false << all << 0;
        // The added product has another name, so a name search shows only the four seed rows.
        QTest::newRow("a name") << true << "测试" << false << QStringList{"K001", "K002", "K003", "K004"} << 0;
        // No match leaves the whole list and raises one box.
        QTest::newRow("no match") << true << "Z9" << false << all << 1;
        QTest::newRow("empty") << true << "" << false << all << 0;
    }

    void scannedItemNumberOrSearch()
    {
        QFETCH(bool, scanOn);
        QFETCH(QString, typed);
        QFETCH(bool, sold);
        QFETCH(QStringList, shown);
        QFETCH(int, boxes);
        Window w;
        QVERIFY(w.start());
        // A second K002 under another name, which a search shows and a scan cannot choose from.
        QVERIFY(w.store.AddRecord({FieldValue::text(gbk("另一商品")), FieldValue::text("K002"), FieldValue::floatValue(1),
                                   FieldValue::text(gbk("件")), FieldValue::intValue(5), FieldValue::text(std::string())}));
        // The record is added after start-up, so the list has to be reloaded to include it.
        w.window->productList().reload();
        w.window->setScanSale(scanOn);
        auto* box = w.control<QLineEdit>("SearchBox");
        box->setFocus();
        box->insert(typed); // not every character can be typed through QTest
        QTest::keyClick(box, Qt::Key_Return);

        QCOMPARE(w.handedOver["scan sale"], sold ? 1 : 0);
        QCOMPARE(w.handedOver["sales"], 0);
        QCOMPARE(w.itemNumbers(), shown);
        // Whether by scan or by search, the first row ends up selected.
        QCOMPARE(w.window->productList().selectedRow(), 0);
        QCOMPARE(int(w.dialogs.boxes.size()), boxes);
    }

    // The scanned product is hidden by the filter: the sale is handed over, the filter is switched
    // off, and K003 is shown alone and selected.
    void scanOfAProductTheFilterHides()
    {
        Window w;
        QVERIFY(w.start());
        // K001 alone is low; K003 is scanned.
        QVERIFY(w.store.GoToRecord(1));
        // Only the stock field is given; K001 goes to 1, so at level 1 it is the only low product.
        QVERIFY(w.store.ModifyRecord({FieldValue(), FieldValue(), FieldValue(), FieldValue(), FieldValue::intValue(1)}));
        w.window->productList().reload();
        w.window->setLowStockLevel(1);
        auto* more = w.window->findChild<QToolButton*>(QStringLiteral("MoreButton"));
        auto* only = more->menu()->findChild<QAction*>(QStringLiteral("LowStockOnlyAction"));
        // Checking the action is enough to turn the filter on.
        only->setChecked(true);
        QCOMPARE(w.itemNumbers(), QStringList{"K001"});
        w.window->setScanSale(true);
        auto* box = w.control<QLineEdit>("SearchBox");
        box->setFocus();
        box->insert("K003");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(w.handedOver["scan sale"], 1);
        QVERIFY(!only->isChecked());
        QCOMPARE(w.itemNumbers(), QStringList{"K003"});
        QCOMPARE(w.window->productList().selectedRow(), 0);
    }

    // The four clicks delete the four seed rows, one each time the confirm box is answered; the
    // four boxes counted at the end are those confirmations.
    void emptyListOpensNoSale()
    {
        Window w;
        QVERIFY(w.start());
        for (int i = 0; i < 4; ++i)
            w.click("DeleteProductButton");
        QCOMPARE(w.list()->model()->rowCount(), 0);
        QVERIFY(w.recordButtonsEnabled(false));
        // With no rows, neither a double-click nor Return hands over a sale.
        QTest::mouseDClick(w.list()->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
        QTest::keyClick(w.list(), Qt::Key_Return);
        QCOMPARE(w.handedOver["sales"], 0);
        // Enter in the search box runs no search while the search button is disabled.
        QTest::keyClicks(w.control("SearchBox"), "zzz");
        QTest::keyClick(w.control("SearchBox"), Qt::Key_Return);
        // No fifth box, so Enter in the search box ran no search at all.
        QCOMPARE(w.dialogs.boxes.size(), size_t(4));
    }

    void searchFromTheSearchBox()
    {
        Window w;
        QVERIFY(w.start());
        auto* box = w.control<QLineEdit>("SearchBox");
        auto* button = w.control<QPushButton>("SearchButton");
        box->setFocus();
        // The search button is the default only while the search box has the focus, which is why
        // Return there searches.
        QVERIFY(button->isDefault());
        QTest::keyClicks(box, " k003 ");
        QTest::keyClick(box, Qt::Key_Return);
        // " k003 " finds K003: the blanks around the key and its letter case do not matter.
        QCOMPARE(w.itemNumbers(), QStringList({"K003"}));
        QCOMPARE(w.window->productList().selectedRow(), 0);
        // The key is left selected after the search, so the next typing replaces it.
        QCOMPARE(box->selectedText(), QStringLiteral(" k003 "));
        QVERIFY(w.dialogs.boxes.empty());

        // No match leaves the earlier result and its selection.
        box->insert(QStringLiteral("不存在")); // typed over the selected key
        w.click("SearchButton");
        QCOMPARE(w.itemNumbers(), QStringList({"K003"}));
        QCOMPARE(w.window->productList().selectedRow(), 0);
        QCOMPARE(w.dialogs.boxes.size(), size_t(1));
        // The no-match box carries the 搜索提示： title.
        QCOMPARE(w.dialogs.boxes.front().title, gbk("搜索提示："));
        QCOMPARE(box->selectedText(), QStringLiteral("不存在"));

        // Enter elsewhere does not search.
        box->setText(QString());
        w.list()->setFocus();
        // With the focus on the list the search button is no longer the default, so Return does
        // not search.
        QVERIFY(!button->isDefault());
        QTest::keyClick(w.list(), Qt::Key_Return);
        QCOMPARE(w.itemNumbers(), QStringList({"K003"}));

        w.click("SearchButton"); // empty key: the whole list again
        QCOMPARE(w.itemNumbers(), QStringList({"K001", "K002", "K003", "K004"}));
        QCOMPARE(w.window->productList().selectedRow(), 0);
    }

    // The first confirmation is declined and the second accepted. The question names the shown
    // name and item number.
    void deleteAsksWithTheRowAsShown()
    {
        Window w;
        QVERIFY(w.start());
        w.dialogs.confirmAnswers = {false, true};
        w.click("DeleteProductButton");
        QCOMPARE(w.dialogs.boxes.back().text, gbk("您确定要删除： 测试商品- K001 的商品？"));
        QCOMPARE(w.dialogs.boxes.back().title, gbk("删除"));
        QCOMPARE(w.itemNumbers(), QStringList({"K001", "K002", "K003", "K004"}));

        w.window->productList().selectRow(2);
        w.click("DeleteProductButton");
        // Row 2 is K003. After the deletion the selection moves to row 0 and the table holds 3
        // records.
        QCOMPARE(w.itemNumbers(), QStringList({"K001", "K002", "K004"}));
        QCOMPARE(w.window->productList().selectedRow(), 0);
        QCOMPARE(w.store.RecordCount(), 3);
    }

    // Shading goes by position: after a deletion each row takes the colour of its new place.
    void rowsAreShadedByPosition()
    {
        Window w;
        QVERIFY(w.start());
        // Deleting row 0 removes K001, so K002 moves to position 0 and takes that position's
        // shading.
        w.click("DeleteProductButton");
        QCOMPARE(w.itemNumbers(), QStringList({"K002", "K003", "K004"}));
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, w.belowRows()); // no selection colour
        w.control("SearchBox")->setFocus(); // nor the style's focus mark of the current row
        QCOMPARE(w.rowBackground(0), kShaded);
        QCOMPARE(w.rowBackground(1), kWhite);
        QCOMPARE(w.rowBackground(2), kShaded);
        const QImage image = w.list()->viewport()->grab().toImage();
        // Empty space below the rows is not shaded.
        QVERIFY(image.pixelColor(w.belowRows()) != kShaded);

        QTest::keyClicks(w.control("SearchBox"), "K004");
        w.click("SearchButton");
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, w.belowRows());
        w.control("SearchBox")->setFocus();
        QCOMPARE(w.itemNumbers(), QStringList({"K004"}));
        // A single search result sits at position 0 and so is shaded.
        QCOMPARE(w.rowBackground(0), kShaded);
    }

    // A level marks the rows at or under it in red over the usual shading; the 更多 menu's
    // filter then shows only those, through a search and a deletion, until the level is gone.
    void lowStockRowsAreRedAndCanBeShownAlone()
    {
        // The filter action is disabled until a level exists, and the settings action only emits a
        // request.
        Window w;
        QVERIFY(w.start());
        auto* more = w.control<QToolButton>("MoreButton");
        auto* settings = more->menu()->findChild<QAction*>(QStringLiteral("LowStockSettingsAction"));
        auto* only = more->menu()->findChild<QAction*>(QStringLiteral("LowStockOnlyAction"));
        QVERIFY(settings && more->menu()->actions().contains(settings));
        QVERIFY(only && more->menu()->actions().contains(only));
        QCOMPARE(settings->text(), QStringLiteral("库存预警设置…"));
        QCOMPARE(only->text(), QStringLiteral("只看库存不足"));
        QVERIFY(only->isCheckable());
        QVERIFY(!only->isEnabled());
        QSignalSpy asked(w.window.get(), &MainWindow::lowStockSettingsRequested);
        settings->trigger();
        QCOMPARE(asked.count(), 1);

        w.unselect();
        for (int row = 0; row < 4; ++row)
            QCOMPARE(w.redPixels(row), 0);

        w.window->setLowStockLevel(199); // K001 holds 100, K003 199; K002 and K004 200
        QCOMPARE(w.window->lowStockLevel(), std::optional<int32_t>(199));
        QVERIFY(only->isEnabled());
        QVERIFY(!only->isChecked());
        QCOMPARE(w.itemNumbers(), QStringList({"K001", "K002", "K003", "K004"}));
        // Rows 0 and 2, K001 (100) and K003 (199), are drawn in red; the shading underneath stays
        // by position.
        QVERIFY(w.redPixels(0) > 20);
        QCOMPARE(w.redPixels(1), 0);
        QVERIFY(w.redPixels(2) > 20);
        QCOMPARE(w.redPixels(3), 0);
        QCOMPARE(w.rowBackground(0), kShaded);
        QCOMPARE(w.rowBackground(1), kWhite);

        only->trigger();
        QCOMPARE(w.itemNumbers(), QStringList({"K001", "K003"}));
        QCOMPARE(w.window->productList().selectedRow(), 0);
        QVERIFY(w.recordButtonsEnabled(true));
        w.unselect();
        QVERIFY(w.redPixels(1) > 20);
        // With the filter on, K003 is at row 1, still red but on white, the colour of that
        // position.
        QCOMPARE(w.rowBackground(1), kWhite); // shaded by its new place

        QTest::keyClicks(w.control("SearchBox"), "K00");
        w.click("SearchButton");
        // Searching "K00" under the filter keeps only K001 and K003; deleting the selected row 0
        // removes K001.
        QCOMPARE(w.itemNumbers(), QStringList({"K001", "K003"}));
        w.click("DeleteProductButton");
        QCOMPARE(w.itemNumbers(), QStringList{"K003"});
        QCOMPARE(w.store.RecordCount(), 3);

        w.window->setLowStockLevel(std::nullopt);
        // Removing the level turns the filter off and disables it, and the full list of three rows
        // comes back unmarked.
        QVERIFY(!only->isChecked());
        QVERIFY(!only->isEnabled());
        QCOMPARE(w.itemNumbers(), QStringList({"K002", "K003", "K004"}));
        w.unselect();
        for (int row = 0; row < 3; ++row)
            QCOMPARE(w.redPixels(row), 0);

        // The filter is not remembered for the next level: it is asked for each time.
        w.window->setLowStockLevel(199);
        QVERIFY(!only->isChecked());
        // With the filter off, all three rows are shown.
        QCOMPARE(w.list()->model()->rowCount(), 3);
    }

    void lowStockWindowGivesTheLevel_data()
    {
        // start is the level the window opens with; level is what level() must report after OK,
        // and -1 means none.
        QTest::addColumn<int>("start");   // -1: no level
        QTest::addColumn<bool>("toggle"); // click the check box once
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("level");
        QTest::newRow("off stays off, the box untouchable") << -1 << false << "" << -1;
        QTest::newRow("off, switched on: the suggestion") << -1 << true << "" << int(LowStockWindow::kSuggestedLevel);
        QTest::newRow("off, switched on and typed") << -1 << true << "25" << 25;
        QTest::newRow("zero is a level") << -1 << true << "0" << 0;
        QTest::newRow("on, kept") << 7 << false << "" << 7;
        QTest::newRow("on, typed over") << 7 << false << "120" << 120;
        QTest::newRow("on, switched off: the number no longer counts") << 7 << true << "" << -1;
        // The ninth typed digit is refused, so 123456789 gives 12345678 and is not limited to the
        // highest level.
        QTest::newRow("beyond the highest level") << 3 << false << "123456789" << 12345678;
    }
    void lowStockWindowGivesTheLevel()
    {
        QFETCH(int, start);
        QFETCH(bool, toggle);
        QFETCH(QString, typed);
        QFETCH(int, level);
        // -1 maps to no level, anything else to that level.
        LowStockWindow window(start < 0 ? std::nullopt : std::optional<int32_t>(start));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("库存预警设置"));
        QCOMPARE(window.objectName(), QStringLiteral("LowStockWindow"));
        auto* enabled = window.findChild<QCheckBox*>(QStringLiteral("LowStockEnabledBox"));
        auto* box = window.findChild<QSpinBox*>(QStringLiteral("LowStockLevelBox"));
        auto* ok = window.findChild<QPushButton*>(QStringLiteral("LowStockOkButton"));
        auto* cancel = window.findChild<QPushButton*>(QStringLiteral("LowStockCancelButton"));
        QVERIFY(enabled && box && ok && cancel);
        QCOMPARE(ok->text(), QStringLiteral("确定"));
        QCOMPARE(cancel->text(), QStringLiteral("取消"));
        QVERIFY(!enabled->accessibleName().isEmpty());
        QCOMPARE(box->accessibleName(), QStringLiteral("预警库存数量"));
        VERIFY_LAYOUT(window, layout::Allowances{});

        // The number box is enabled only when the window opens with a level.
        QCOMPARE(box->isEnabled(), start >= 0);
        QVERIFY(enabled->hasFocus()); // space, Tab, the number, Enter: all from the keyboard
        if (toggle)
            QTest::mouseClick(enabled, Qt::LeftButton, {}, QPoint(8, enabled->height() / 2));
        if (!typed.isEmpty()) {
            box->setFocus();
            // selectAll lets the typed digits replace the number shown instead of adding to it.
            box->selectAll();
            QTest::keyClicks(box, typed);
        }
        QSignalSpy accepted(&window, &QDialog::accepted);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        // Turning the box off gives no level, even though the number box still holds 7.
        QCOMPARE(window.level(), level < 0 ? std::nullopt : std::optional<int32_t>(level));
    }

    void closingEndsShadingAndTellsTheApplication()
    {
        Window w;
        QVERIFY(w.start());
        // The shading is in place while the window is open; closing emits closed once and removes
        // it.
        QVERIFY(w.window->rowShading().isInstalled());
        QSignalSpy closed(w.window.get(), &MainWindow::closed);
        QVERIFY(w.window->close());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!w.window->rowShading().isInstalled());
    }

    // Installing twice must not put the shading in front of itself.
    void shadingInstalledTwiceShadesOnce()
    {
        QWidget parent;
        QTreeView view(&parent);
        QStandardItemModel model(3, 2);
        view.setModel(&model);
        parent.resize(400, 300);
        view.resize(300, 200);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        RowShading shading;
        // The same parent, view and colours are given twice; row 0 takes the first colour and row
        // 1 the second.
        shading.install(&parent, &view, kShaded, QColor(10, 20, 30));
        shading.install(&parent, &view, kShaded, QColor(10, 20, 30));
        const auto background = [&view](int row) {
            const QRect cell = view.visualRect(view.model()->index(row, 1));
            return view.viewport()->grab().toImage().pixelColor(cell.center());
        };
        QCOMPARE(background(0), kShaded);
        QCOMPARE(background(1), QColor(10, 20, 30));
        shading.remove();
        // After one remove() row 0 is no longer shaded, so the second install left nothing behind.
        QVERIFY(background(0) != kShaded);
    }
};

// A full QApplication, since this test uses real widgets, painting and input.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
