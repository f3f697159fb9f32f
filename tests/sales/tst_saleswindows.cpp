// The two sales forms on the offscreen platform: typed keys, focus changes and clicks reach
// the logic, and what the logic decides reaches the widgets.
#include "LayoutChecks.h"
#include "SalesFixture.h"
#include "SalesOutbound.h"
#include "SalesOutboundWindow.h"
#include "SalesRecords.h"
#include "SalesRecordsWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A missing control is only logged and comes back null, so callers check the pointers with QVERIFY
// before using them.
template <typename T>
T* child(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no control %s", name);
    return found;
}

// Tests that type keys or move focus need the window active; this returns false if activation does
// not happen in time.
bool activate(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

} // namespace

class TestSalesWindows : public QObject {
    Q_OBJECT

private slots:
    void outboundSaleThroughTheForm()
    {
        SalesFixture f;
        QVERIFY(f.open());
        f.list.selectRow(0);
        // The sale logic works on the fixture's store, list, day file and dialogs; the window is
        // built after row 0 is selected, and the values checked below come from that row.
        SalesOutbound sale(f.store, f.list, f.dayFile, f.dialogs);
        SalesOutboundWindow window(sale);
        QVERIFY(activate(window));
        QCOMPARE(window.windowTitle(), QStringLiteral("销售出库"));
        VERIFY_LAYOUT(window);

        auto* customer = child<QLineEdit>(window, "CustomerBox");
        auto* product = child<QLabel>(window, "SaleProductLabel");
        auto* price = child<QLineEdit>(window, "SalePriceBox");
        auto* quantity = child<QLineEdit>(window, "QuantityBox");
        auto* amount = child<QLineEdit>(window, "AmountBox");
        auto* confirm = child<QPushButton>(window, "SaleConfirmButton");
        // findChild searches recursively, so the arrow is found by its own name inside the
        // spinner.
        auto* down = child<QToolButton>(window, "QuantitySpinnerDown"); // inside QuantitySpinner
        QVERIFY(customer && product && price && quantity && amount && confirm && down);
        QVERIFY(child<QLabel>(window, "SaleCaptionLabel") && child<QWidget>(window, "QuantitySpinner"));
        QVERIFY(!customer->accessibleName().isEmpty() && !quantity->accessibleName().isEmpty());

        QCOMPARE(customer->text(), QStringLiteral("零售客户"));
        QCOMPARE(product->text(), QStringLiteral("测试商品 - K001"));
        QCOMPARE(price->text(), QStringLiteral("25 元"));
        QCOMPARE(amount->text(), QStringLiteral("25 元"));
        QCOMPARE(quantity->text(), QStringLiteral("1"));
        // The quantity box takes at most five characters.
        QCOMPARE(quantity->maxLength(), 5);
        QCOMPARE(confirm->text(), QStringLiteral("确定"));

        // Letters are not typed into the quantity; digits are, and the amount follows.
        quantity->setFocus();
        // With the "1" selected, the first typed digit replaces it.
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("a3"));
        QCOMPARE(quantity->text(), QStringLiteral("3"));
        // 3 pieces at 25 gives 75.
        QCOMPARE(amount->text(), QStringLiteral("75 元"));
        QTest::keyClicks(quantity, QStringLiteral("01"));
        QCOMPARE(quantity->text(), QStringLiteral("301"));
        // 301 stays in the box as typed, but the out-of-range value turns the box's base red.
        QCOMPARE(quantity->palette().color(QPalette::Base), QColor(255, 0, 0));

        // 300 is outside 1..100, so the down arrow wraps to 100 and selects it.
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(quantity->text(), QStringLiteral("100"));
        QCOMPARE(quantity->selectedText(), QStringLiteral("100"));
        // Back in range the base is white again, and the amount is recomputed as 100 × 25 = 2500.
        QCOMPARE(quantity->palette().color(QPalette::Base), QColor(255, 255, 255));
        QCOMPARE(amount->text(), QStringLiteral("2500 元"));

        // In the price box a letter is dropped; leaving the box for the button cleans the price.
        price->setFocus();
        // QTRY_VERIFY polls until focus has arrived, so the key click goes to the price box.
        QTRY_VERIFY(price->hasFocus());
        QTest::keyClicks(price, QStringLiteral("x"));
        // The letter is rejected and the price is unchanged.
        QCOMPARE(price->text(), QStringLiteral("25 元"));
        QTest::mouseClick(confirm, Qt::LeftButton);

        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(!window.isVisible());
        // Leaving the price box stored the price as the bare "25", while the amount keeps its
        // unit. The stock of K001 reaches 0 after 100 are sold.
        QCOMPARE(f.dayBytes(), salesLine(g("零售客户"), g("测试商品 - K001"), "25", "100", g("2500 元")));
        QCOMPARE(f.stockOf("K001"), 0);
        QCOMPARE(f.lastBox(), QStringLiteral("出库成功！"));
        // The sold product's row is still selected after the sale.
        QCOMPARE(f.list.selectedRow(), 0);
    }

    void enterConfirmsWithTheCleanedTexts()
    {
        SalesFixture f;
        QVERIFY(f.open());
        f.list.selectRow(0);
        SalesOutbound sale(f.store, f.list, f.dayFile, f.dialogs);
        SalesOutboundWindow window(sale);
        QVERIFY(activate(window));
        auto* price = child<QLineEdit>(window, "SalePriceBox");
        auto* quantity = child<QLineEdit>(window, "QuantityBox");
        price->setText(QStringLiteral("19.90 元"));
        // Set in code rather than typed, so the letter stays in the box when confirming.
        quantity->setText(QStringLiteral("2x"));
        quantity->setFocus();
        QTRY_VERIFY(quantity->hasFocus());
        QTest::keyClick(quantity, Qt::Key_Return);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        // The quantity "2x" is sold as 2 and the amount is 2 × 19.90 = 39.8. The price set in code
        // is stored with its unit, and K001 falls by 2 to 98.
        QCOMPARE(f.dayBytes(), salesLine(g("零售客户"), g("测试商品 - K001"), g("19.90 元"), "2", g("39.8 元")));
        QCOMPARE(f.stockOf("K001"), 98);
    }

    void closingTheOutboundFormRecordsNothing()
    {
        SalesFixture f;
        QVERIFY(f.open());
        // Row 3 is the product on the form. The selection is moved away while the form is open,
        // and closing selects row 3 again.
        f.list.selectRow(3);
        SalesOutbound sale(f.store, f.list, f.dayFile, f.dialogs);
        SalesOutboundWindow window(sale);
        QVERIFY(activate(window));
        child<QLineEdit>(window, "QuantityBox")->setText(QStringLiteral("7"));
        QCOMPARE(sale.quantityText(), std::string("7")); // a program write counts as a change
        f.list.selectRow(0);
        window.close();
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QCOMPARE(f.list.selectedRow(), 3);
        // Closing writes no day file and leaves the stock of K004 at 200.
        QVERIFY(!QFile::exists(f.dayPath));
        QCOMPARE(f.stockOf("K004"), 200);
    }

    void outboundSelectionFollowsTheProduct_data()
    {
        QTest::addColumn<bool>("searched"); // only K003 on screen, as after searching for it
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("row");       // selected afterwards, -1 for none

        // After a sale the product is selected at row 2 even after a search. Closing keeps it at
        // row 0 of the searched view. If the product is gone, no row is selected.
        QTest::newRow("search, sell") << true << "sell" << 2;
        QTest::newRow("search, close") << true << "close" << 0;
        QTest::newRow("search, product gone") << true << "gone" << -1;
        QTest::newRow("plain list, sell") << false << "sell" << 2;
        QTest::newRow("plain list, close") << false << "close" << 2;
    }

    void outboundSelectionFollowsTheProduct()
    {
        QFETCH(bool, searched);
        QFETCH(QString, action);
        QFETCH(int, row);
        SalesFixture f;
        QVERIFY(f.open());
        if (searched)
            f.showBookmarks({18});
        else
            f.list.selectRow(2);
        SalesOutbound sale(f.store, f.list, f.dayFile, f.dialogs);
        SalesOutboundWindow window(sale);
        QVERIFY(activate(window));
        QCOMPARE(child<QLabel>(window, "SaleProductLabel")->text(), QStringLiteral("测试商品 - K003"));

        if (action == QLatin1String("sell")) {
            QTest::mouseClick(child<QPushButton>(window, "SaleConfirmButton"), Qt::LeftButton);
            QCOMPARE(f.lastBox(), QStringLiteral("出库成功！"));
            QCOMPARE(f.stockOf("K003"), 198);
        } else {
            if (action == QLatin1String("gone")) {
                // Another copy removed it, and the list was rebuilt without it.
                QVERIFY(f.store.GoToBookmark(18) && f.store.DeleteRecord() && f.store.PurgeDeleted());
                f.list.reload();
            }
            window.close();
        }

        QVERIFY(!window.isVisible());
        QCOMPARE(f.list.selectedRow(), row);
        // Any row left selected must hold bookmark 18, the product on the form.
        if (row >= 0)
            QCOMPARE(f.list.rowBookmark(row), 18);
    }

    void recordsForm()
    {
        SalesFixture f;
        QVERIFY(f.dir.isValid());
        const QByteArray k001 = salesLine(g("零售客户"), g("测试商品 - K001"), g("25 元"), "1", g("25 元"));
        // The first day holds two K001 sales joined by an extra CRLF, the second holds one.
        for (const auto& [name, bytes] : {std::pair{QStringLiteral("2016-05-01.jl"), k001 + "\r\n" + k001},
                                          std::pair{QStringLiteral("2016-05-02.jl"), k001}}) {
            QFile file(f.dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        SalesRecords records(f.dir.path().toStdString(), f.dialogs);
        SalesRecordsWindow window(records);
        QVERIFY(activate(window));
        QCOMPARE(window.windowTitle(), QStringLiteral("销售记录"));
        VERIFY_LAYOUT(window);

        auto* days = child<QListWidget>(window, "DayFileBox");
        auto* sales = child<QTreeWidget>(window, "DaySalesList");
        auto* remove = child<QPushButton>(window, "DeleteDayButton");
        auto* total = child<QLabel>(window, "DayTotalLabel");
        QVERIFY(days && sales && remove && total);

        QCOMPARE(days->count(), 2);
        QCOMPARE(days->item(0)->text(), QStringLiteral("2016-05-01.jl"));
        // The oldest day is selected on opening, and its sales fill the list.
        QCOMPARE(days->selectedItems().value(0), days->item(0));
        QStringList titles;
        for (int c = 0; c < sales->columnCount(); ++c)
            titles << sales->headerItem()->text(c);
        QCOMPARE(titles, (QStringList{"客户名称", "商品名称", "销售单价", "销售数量", "实收金额"}));
        QCOMPARE(sales->columnWidth(1), 120);
        QCOMPARE(sales->topLevelItemCount(), 2);
        QCOMPARE(sales->topLevelItem(0)->text(4), QStringLiteral("25 元"));
        // The price column is centred.
        QCOMPARE(sales->topLevelItem(0)->textAlignment(2) & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
        // On the first day, 1 + 1 = 2 items and 25 + 25 = 50.
        QCOMPARE(total->text(), QStringLiteral("该天共售出商品： 2 件，总金额： 50 元"));
        QVERIFY(remove->isEnabled());
        QCOMPARE(remove->text(), QStringLiteral("删除该天记录"));

        // The click lands at the centre of the second day's item in the viewport, as a user would
        // click, instead of setting the selection in code.
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualItemRect(days->item(1)).center());
        QCOMPARE(days->selectedItems().value(0), days->item(1));
        QCOMPARE(sales->topLevelItemCount(), 1);
        QCOMPARE(total->text(), QStringLiteral("该天共售出商品： 1 件，总金额： 25 元"));

        QTest::mouseClick(remove, Qt::LeftButton);
        // The question names the selected day without .jl, and once confirmed its file is gone.
        QCOMPARE(f.lastBox(), QStringLiteral("您确定要删除： 2016-05-02 的商品记录？"));
        QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("2016-05-02.jl"))));
        // The window shows the one remaining day but selects none, and delete turns off with the
        // empty view.
        QCOMPARE(days->count(), 1);
        QVERIFY(days->selectedItems().isEmpty());
        QCOMPARE(sales->topLevelItemCount(), 0);
        QCOMPARE(total->text(), QStringLiteral("无当天销售记录"));
        QVERIFY(!remove->isEnabled());

        // Focus alone chooses no day; the space key chooses the current one.
        days->setFocus();
        QTRY_VERIFY(days->hasFocus());
        QCOMPARE(total->text(), QStringLiteral("无当天销售记录"));
        // Space on the current item shows the first day again and turns delete back on.
        QTest::keyClick(days, Qt::Key_Space);
        QCOMPARE(total->text(), QStringLiteral("该天共售出商品： 2 件，总金额： 50 元"));
        QVERIFY(remove->isEnabled());
    }
};

// QTEST_MAIN creates a full QApplication, which the widget tests need.
QTEST_MAIN(TestSalesWindows)
#include "tst_saleswindows.moc"
