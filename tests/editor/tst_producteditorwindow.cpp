// The product editor form offscreen: its layout, what the numeric boxes take, and whole
// edits typed into the boxes and saved with the save button.
#include "ProductEditorWindow.h"
#include "SeedTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const std::string NewCaption = gbk("新建商品");
const std::string ModifyCaption = gbk("修改商品信息");

QLineEdit* boxOf(QWidget* window, const char* name)
{
    return window->findChild<QLineEdit*>(QLatin1String(name));
}

// Types text key by key, as a keyboard would deliver it (QTest::keyClicks is Latin-1 only).
void typeInto(QWidget* window, const char* name, const QString& text)
{
    QLineEdit* box = boxOf(window, name);
    box->setFocus();
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void clickSave(QWidget* window)
{
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("SaveButton")), Qt::LeftButton);
}

bool showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace

class TestProductEditorWindow : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void numericBoxesFilterTypedKeys_data();
    void numericBoxesFilterTypedKeys();
    void priceBoxRewrittenWhenLeft_data();
    void priceBoxRewrittenWhenLeft();
    void newProductThroughModalWindow();
    void pastedStockIsStoredWhole();
    void zeroPriceEmptiesBoxAndIsRefused();
    void keepOpenStaysOpenWithBoxesKept();
    void modifyPrefillsAndRestoresRow();
    void modifyUntouchedZeroPriceSaves();
    void unwritableCharacterIsRefused();
    void modifyWithoutSelectionDoesNotOpen();
};

void TestProductEditorWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("accessibleName");

    QTest::newRow("label") << "EditorFieldLabel" << QRect(6, 17, 152, 170) << QString();
    QTest::newRow("name") << "NameBox" << QRect(72, 14, 280, 22) << QStringLiteral("商品名称");
    QTest::newRow("item") << "ItemNumberBox" << QRect(72, 42, 280, 22) << QStringLiteral("商品货号");
    QTest::newRow("price") << "UnitPriceBox" << QRect(72, 70, 280, 22) << QStringLiteral("商品单价");
    QTest::newRow("unit") << "UnitBox" << QRect(72, 98, 280, 22) << QStringLiteral("商品单位");
    QTest::newRow("stock") << "StockBox" << QRect(72, 126, 280, 22) << QStringLiteral("商品数量");
    QTest::newRow("remarks") << "RemarksBox" << QRect(72, 155, 280, 22) << QStringLiteral("商品备注");
    QTest::newRow("keep open") << "KeepOpenCheckBox" << QRect(5, 199, 168, 16) << QString();
    QTest::newRow("save") << "SaveButton" << QRect(227, 185, 136, 32) << QString();
}

void TestProductEditorWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, accessibleName);
    SeedTable t;
    QVERIFY(t.open());
    ProductEditorWindow window(t.store, t.list, t.dialogs, NewCaption);

    QCOMPARE(window.windowTitle(), QStringLiteral("新建商品"));
    QCOMPARE(window.size(), QSize(380, 250));
    auto* control = window.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    if (!accessibleName.isEmpty())
        QCOMPARE(control->accessibleName(), accessibleName);
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("EditorFieldLabel"))->text(),
             QStringLiteral("商品名称：\n\n商品货号：\n\n商品单价：\n\n商品单位：\n\n商品数量：\n\n商品备注："));
    QCOMPARE(window.findChild<QCheckBox*>(QStringLiteral("KeepOpenCheckBox"))->text(), QStringLiteral("保存后不关闭本窗口"));
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("SaveButton"))->text(), QStringLiteral("保存"));
}

void TestProductEditorWindow::numericBoxesFilterTypedKeys_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("price") << "UnitPriceBox" << "12a.5-x " << "12.5-";
    QTest::newRow("price, full-width digits") << "UnitPriceBox" << QStringLiteral("１２") << QString();
    QTest::newRow("stock") << "StockBox" << "-7.9e3" << "-793";
    QTest::newRow("stock, letters") << "StockBox" << "abc1+" << "1";
    QTest::newRow("name takes anything") << "NameBox" << "a.1-x" << "a.1-x";
    QTest::newRow("remarks takes anything") << "RemarksBox" << QStringLiteral("红 7.9") << QStringLiteral("红 7.9");
}

void TestProductEditorWindow::numericBoxesFilterTypedKeys()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    SeedTable t;
    QVERIFY(t.open());
    ProductEditorWindow window(t.store, t.list, t.dialogs, NewCaption);

    typeInto(&window, box.toLatin1().constData(), typed);
    QCOMPARE(boxOf(&window, box.toLatin1().constData())->text(), shown);

    QLineEdit* edit = boxOf(&window, box.toLatin1().constData());
    edit->setText(QStringLiteral("123"));
    QTest::keyClick(edit, Qt::Key_Backspace); // control keys keep working
    QCOMPARE(edit->text(), QStringLiteral("12"));
}

void TestProductEditorWindow::priceBoxRewrittenWhenLeft_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("six digits") << "12.345678" << "12.3457";
    QTest::newRow("second point ends the number") << "1.5.3" << "1.5";
    QTest::newRow("zero empties") << "0.0" << "";
    QTest::newRow("lone minus empties") << "-" << "";
}

void TestProductEditorWindow::priceBoxRewrittenWhenLeft()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    SeedTable t;
    QVERIFY(t.open());
    ProductEditorWindow window(t.store, t.list, t.dialogs, NewCaption);
    QVERIFY(showActive(&window));

    typeInto(&window, "UnitPriceBox", typed);
    QCOMPARE(boxOf(&window, "UnitPriceBox")->text(), typed);
    QTest::keyClick(boxOf(&window, "UnitPriceBox"), Qt::Key_Tab);

    QVERIFY(boxOf(&window, "UnitBox")->hasFocus());
    QCOMPARE(boxOf(&window, "UnitPriceBox")->text(), shown);
}

void TestProductEditorWindow::newProductThroughModalWindow()
{
    SeedTable t;
    QVERIFY(t.open());
    bool driven = false;
    QTimer::singleShot(0, this, [&] {
        auto* window = qobject_cast<ProductEditorWindow*>(QApplication::activeModalWidget());
        if (!window)
            return;
        typeInto(window, "NameBox", QStringLiteral("测试商品"));
        typeInto(window, "ItemNumberBox", QStringLiteral("K005"));
        typeInto(window, "UnitPriceBox", QStringLiteral("12.345678"));
        typeInto(window, "UnitBox", QStringLiteral("个"));
        typeInto(window, "StockBox", QStringLiteral("12"));
        typeInto(window, "UnitPriceBox", QString()); // back in the price box when saving
        clickSave(window);
        driven = true;
    });
    QTimer guard; // a window that does not close must not hang the run
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(10000);

    ProductEditorWindow::openModal(t.store, t.list, t.dialogs, NewCaption, nullptr);

    QVERIFY(driven);
    QVERIFY(guard.isActive());
    QCOMPARE(t.lastBox(), QStringLiteral("保存成功！"));
    QCOMPARE(t.store.RecordCount(), 5);
    QCOMPARE(t.field(5, 1), gbkBytes(QStringLiteral("测试商品")));
    QCOMPARE(t.field(5, 2), QByteArray("K005"));
    t.store.GoToRecord(5);
    QCOMPARE(t.store.ReadField(3).real, double(12.3457f)); // the box's rewritten text, not what was typed
    QCOMPARE(t.field(5, 5), QByteArray("12"));
    QCOMPARE(t.field(5, 6), QByteArray());
    QVERIFY(!t.list.editorOpen);
    QCOMPARE(t.list.selectedRow(), 4);
    QCOMPARE(t.list.rowBookmark(4), 20);
    QCOMPARE(t.list.scrolledTo, 4);
}

void TestProductEditorWindow::pastedStockIsStoredWhole()
{
    SeedTable t;
    QVERIFY(t.open());
    ProductEditorWindow window(t.store, t.list, t.dialogs, NewCaption);
    QVERIFY(showActive(&window));
    typeInto(&window, "NameBox", QStringLiteral("新品"));
    typeInto(&window, "ItemNumberBox", QStringLiteral("N1"));
    typeInto(&window, "UnitPriceBox", QStringLiteral("3"));
    typeInto(&window, "UnitBox", QStringLiteral("件"));

    QApplication::clipboard()->setText(QStringLiteral("7.9"));
    QLineEdit* stock = boxOf(&window, "StockBox");
    stock->setFocus();
    QTest::keyClick(stock, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(stock->text(), QStringLiteral("7.9"));
    clickSave(&window);

    QCOMPARE(t.lastBox(), QStringLiteral("保存成功！"));
    QCOMPARE(t.field(5, 5), QByteArray("7"));
    QVERIFY(!window.isVisible());
}

void TestProductEditorWindow::zeroPriceEmptiesBoxAndIsRefused()
{
    SeedTable t;
    QVERIFY(t.open());
    ProductEditorWindow window(t.store, t.list, t.dialogs, NewCaption);
    QVERIFY(showActive(&window));
    typeInto(&window, "NameBox", QStringLiteral("新品"));
    typeInto(&window, "ItemNumberBox", QStringLiteral("N1"));
    typeInto(&window, "UnitPriceBox", QStringLiteral("0"));
    typeInto(&window, "UnitBox", QStringLiteral("件"));
    typeInto(&window, "StockBox", QStringLiteral("1"));
    typeInto(&window, "UnitPriceBox", QString());

    clickSave(&window);

    QCOMPARE(boxOf(&window, "UnitPriceBox")->text(), QString());
    QCOMPARE(t.lastBox(), QStringLiteral("请输入商品单价！"));
    QCOMPARE(t.store.RecordCount(), 4);
    QVERIFY(window.isVisible());
    QVERIFY(t.list.editorOpen);
}

void TestProductEditorWindow::keepOpenStaysOpenWithBoxesKept()
{
    SeedTable t;
    QVERIFY(t.open());
    ProductEditorWindow window(t.store, t.list, t.dialogs, NewCaption);
    QVERIFY(showActive(&window));
    typeInto(&window, "NameBox", QStringLiteral("测试商品"));
    typeInto(&window, "ItemNumberBox", QStringLiteral("K005"));
    typeInto(&window, "UnitPriceBox", QStringLiteral("9.5"));
    typeInto(&window, "UnitBox", QStringLiteral("个"));
    typeInto(&window, "StockBox", QStringLiteral("3"));
    auto* keepOpen = window.findChild<QCheckBox*>(QStringLiteral("KeepOpenCheckBox"));
    QVERIFY(keepOpen->isVisible());
    QVERIFY(!keepOpen->isChecked());
    keepOpen->setChecked(true);

    clickSave(&window);
    QCOMPARE(t.lastBox(), QStringLiteral("保存成功！"));
    QVERIFY(window.isVisible());
    QCOMPARE(boxOf(&window, "ItemNumberBox")->text(), QStringLiteral("K005"));
    QVERIFY(t.list.editorOpen);
    QCOMPARE(t.list.selectedRow(), -1);

    clickSave(&window);
    QCOMPARE(t.lastBox(), QStringLiteral("该商品已存在，请勿重复添加！"));
    QCOMPARE(t.store.RecordCount(), 5);

    window.close();
    QVERIFY(!t.list.editorOpen);
    QCOMPARE(t.list.selectedRow(), 4);
}

void TestProductEditorWindow::modifyPrefillsAndRestoresRow()
{
    SeedTable t;
    QVERIFY(t.open());
    t.list.selectRow(2);
    ProductEditorWindow window(t.store, t.list, t.dialogs, ModifyCaption);
    QVERIFY(window.hasProduct());
    QVERIFY(showActive(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("修改商品信息"));
    QCOMPARE(boxOf(&window, "ItemNumberBox")->text(), QStringLiteral("K003"));
    QCOMPARE(boxOf(&window, "UnitPriceBox")->text(), QStringLiteral("125"));
    QCOMPARE(boxOf(&window, "StockBox")->text(), QStringLiteral("199"));
    QCOMPARE(boxOf(&window, "RemarksBox")->text(), QStringLiteral("内衣"));
    QVERIFY(window.findChild<QCheckBox*>(QStringLiteral("KeepOpenCheckBox"))->isHidden());
    QVERIFY(t.list.editorOpen);

    const int focusBefore = t.list.focusCount;
    window.close();
    QVERIFY(!t.list.editorOpen);
    QCOMPARE(t.list.selectedRow(), 2);
    QCOMPARE(t.list.scrolledTo, 2);
    QCOMPARE(t.list.focusCount, focusBefore + 1);
    QVERIFY(t.dialogs.boxes.empty());
}

void TestProductEditorWindow::modifyUntouchedZeroPriceSaves()
{
    SeedTable t;
    QVERIFY(t.open());
    QVERIFY(t.store.GoToBookmark(16));
    QVERIFY(t.store.ModifyRecord({FieldValue::absent(), FieldValue::absent(), FieldValue::doubleValue(0)}));
    t.list.reload();
    t.list.selectRow(0);
    ProductEditorWindow window(t.store, t.list, t.dialogs, ModifyCaption);
    QVERIFY(showActive(&window));
    QCOMPARE(boxOf(&window, "UnitPriceBox")->text(), QStringLiteral("0"));

    // The price box never had the focus, so its text is saved as it stands.
    typeInto(&window, "StockBox", QStringLiteral("5"));
    clickSave(&window);

    QCOMPARE(t.lastBox(), QStringLiteral("保存成功！"));
    QCOMPARE(t.field(1, 5), QByteArray("1005"));
    QVERIFY(!window.isVisible());
    QCOMPARE(t.list.selectedRow(), 0);
}

void TestProductEditorWindow::unwritableCharacterIsRefused()
{
    SeedTable t;
    QVERIFY(t.open());
    const QByteArray before = t.fileBytes();
    ProductEditorWindow window(t.store, t.list, t.dialogs, NewCaption);
    QVERIFY(showActive(&window));
    boxOf(&window, "NameBox")->setText(QStringLiteral("新品😀"));
    typeInto(&window, "ItemNumberBox", QStringLiteral("N1"));
    typeInto(&window, "UnitPriceBox", QStringLiteral("3"));
    typeInto(&window, "UnitBox", QStringLiteral("件"));
    typeInto(&window, "StockBox", QStringLiteral("1"));

    clickSave(&window);

    QCOMPARE(t.lastBox(), QStringLiteral("商品名称含有无法保存的字符！"));
    QCOMPARE(t.fileBytes(), before);
    QVERIFY(window.isVisible());
}

void TestProductEditorWindow::modifyWithoutSelectionDoesNotOpen()
{
    SeedTable t;
    QVERIFY(t.open());
    t.list.selected = -1;
    const QByteArray before = t.fileBytes();
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(10000);

    ProductEditorWindow::openModal(t.store, t.list, t.dialogs, ModifyCaption, nullptr);

    QVERIFY(guard.isActive()); // returned without waiting for the user
    QCOMPARE(t.dialogs.boxes.size(), size_t(1));
    QCOMPARE(t.lastBox(), QStringLiteral("请先选择要修改的商品！"));
    QCOMPARE(t.fileBytes(), before);
    QVERIFY(!t.list.editorOpen);
    QCOMPARE(t.list.selectedRow(), -1);
}

QTEST_MAIN(TestProductEditorWindow)
#include "tst_producteditorwindow.moc"
