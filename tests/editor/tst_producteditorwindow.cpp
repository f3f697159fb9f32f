// The product editor form offscreen: its layout, what the numeric boxes take, and whole
// edits typed into the boxes and saved with the save button.
#include "EditorFixture.h"
#include "LayoutChecks.h"
#include "MainWindow.h"
#include "ProductEditorWindow.h"
#include "ProductTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <functional>
#include <linux/capability.h>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

namespace {


// Gives the line edit with the given object name, or null when there is none; the helpers below
// use the result without checking it.
QLineEdit* boxOf(QWidget* window, const char* name)
{
    return window->findChild<QLineEdit*>(QLatin1String(name));
}

// Types text key by key, as a keyboard would deliver it (QTest::keyClicks is Latin-1 only).
void typeInto(QWidget* window, const char* name, const QString& text)
{
    // Focusing the box first makes the key events reach it as typing; an empty text types nothing
    // and only moves the focus into the box, which some tests use to leave the previous box.
    QLineEdit* box = boxOf(window, name);
    box->setFocus();
    // Each QChar goes out as its own click with Key_unknown and the character as text, so the
    // box's key filter judges every character on its own.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types a product box by box, from the name box down to the stock box; a null text skips its box.
void typeProduct(QWidget* window, const QString& name, const QString& itemNumber, const QString& price,
                 const QString& unit, const QString& stock)
{
    // Box names and texts are parallel arrays in the form's order, with index i pairing them; the
    // remarks box is not among the five.
    const char* const boxes[] = {"NameBox", "ItemNumberBox", "UnitPriceBox", "UnitBox", "StockBox"};
    const QString texts[] = {name, itemNumber, price, unit, stock};
    for (int i = 0; i < 5; ++i)
        if (!texts[i].isNull())
            typeInto(window, boxes[i], texts[i]);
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

// Runs `steps` on the editor once it is open modally, and closes whatever modal window is
// still open after 10 s so that a window that does not close cannot hang the run.
class ModalDriver {
public:
    // The zero-delay shot only fires once an event loop runs, which is the modal editor's own loop
    // started by the click that follows. If no ProductEditorWindow is the active modal then, steps
    // never run and driven() stays false. Using guard_ as context drops the shot if the driver is
    // destroyed first.
    explicit ModalDriver(std::function<void(ProductEditorWindow*)> steps)
    {
        QTimer::singleShot(0, &guard_, [this, steps] {
            if (auto* window = qobject_cast<ProductEditorWindow*>(QApplication::activeModalWidget())) {
                steps(window);
                driven_ = true;
            }
        });
        guard_.setSingleShot(true);
        // Closing the active modal ends its loop, so the blocked click returns and the test can
        // fail on its checks instead of waiting.
        QObject::connect(&guard_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        guard_.start(10000);
    }
    // A single-shot timer is inactive once it has fired, so this is true only after the full 10 s
    // elapsed.
    bool timedOut() const { return !guard_.isActive(); }
    bool driven() const { return driven_; }

private:
    QTimer guard_;
    bool driven_ = false;
};

// Root passes every permission check through its override capabilities; with them lowered from
// this thread's effective set it meets a read-only folder as any other user does. Raised again
// when this goes out of scope.
class PermissionChecks {
public:
    PermissionChecks()
    {
        // With version 3 the kernel fills two data words holding the 64 capability bits; if
        // reading them fails nothing is lowered and the destructor does nothing.
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // Only the effective set of the first word is cleared; both capabilities are numbered
        // below 32, so they sit in that word. The permitted set is left as it was, which is what
        // lets the destructor raise them again.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        // lowered_ records success so the destructor restores only a change that really happened.
        lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PermissionChecks()
    {
        if (lowered_)
            syscall(SYS_capset, &header_, saved_);
    }
    // Copies are refused because each copy would restore the saved sets again in its own
    // destructor.
    PermissionChecks(const PermissionChecks&) = delete;
    PermissionChecks& operator=(const PermissionChecks&) = delete;

private:
    // Pid 0 makes capget and capset act on the calling thread only.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

// The main window over a run directory, its editor request wired as the program wires it.
struct Shop {
    QTemporaryDir dir;
    // dir is declared before this member, so it exists by the time its path is used here.
    std::string tablePath = productTablePath(dir.path().toStdString());
    RecordStore store;
    FakeDialogs dialogs;
    // Created only in start(), so a test can first put something where the table file belongs.
    std::unique_ptr<MainWindow> window;

    bool start()
    {
        window = std::make_unique<MainWindow>(dir.path().toStdString(), store, dialogs);
        // Using the main window as context ties this connection to it; openModal runs the editor's
        // modal loop, so a click that emits the request returns only once the editor has closed.
        QObject::connect(window.get(), &MainWindow::productEditorRequested, window.get(), [this](EditorMode mode) {
            ProductEditorWindow::openModal(store, window->productList(), dialogs, mode, window.get());
        });
        window->show();
        return QTest::qWaitForWindowActive(window.get());
    }
    template <class T = QWidget> T* control(const char* name) const { return window->findChild<T*>(QLatin1String(name)); }
    void click(const char* name) { QTest::mouseClick(control(name), Qt::LeftButton); }
    int32_t selectedBookmark()
    {
        const int row = window->productList().selectedRow();
        // With nothing selected this gives 0 instead of asking rowBookmark about row -1.
        return row < 0 ? 0 : window->productList().rowBookmark(row);
    }
};

} // namespace

Q_DECLARE_METATYPE(std::string)

class TestProductEditorWindow : public QObject {
    Q_OBJECT

private slots:
    // QTest runs each _data slot first and then its partner once per row it added.
    void layout_data();
    void layout();
    void controlsApartAndReadable_data();
    void controlsApartAndReadable();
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
    void untouchedBoxesSaveAsStored_data();
    void untouchedBoxesSaveAsStored();
    void searchModifyCloseSelectsTheProduct();
    void saveWithoutTableSaysWhyAtStart_data();
    void saveWithoutTableSaysWhyAtStart();
};

void TestProductEditorWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");

    // An empty accessible name means the row only checks that the control exists.
    QTest::newRow("label") << "EditorFieldLabel" << QString();
    QTest::newRow("name") << "NameBox" << QStringLiteral("商品名称");
    QTest::newRow("item") << "ItemNumberBox" << QStringLiteral("商品货号");
    QTest::newRow("price") << "UnitPriceBox" << QStringLiteral("商品单价");
    QTest::newRow("unit") << "UnitBox" << QStringLiteral("商品单位");
    QTest::newRow("stock") << "StockBox" << QStringLiteral("商品数量");
    QTest::newRow("remarks") << "RemarksBox" << QStringLiteral("商品备注");
    QTest::newRow("keep open") << "KeepOpenCheckBox" << QString();
    QTest::newRow("save") << "SaveButton" << QString();
}

void TestProductEditorWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);
    EditorTable t;
    QVERIFY(t.open());
    ProductEditorWindow window(t.store, t.list, t.dialogs, EditorMode::NewMode);

    QCOMPARE(window.windowTitle(), QStringLiteral("新建商品"));
    // Window title, size and the texts below are the same for every row; only the looked-up
    // control changes.
    QCOMPARE(window.size(), QSize(380, 250));
    auto* control = window.findChild<QWidget*>(name);
    QVERIFY(control);
    if (!accessibleName.isEmpty())
        QCOMPARE(control->accessibleName(), accessibleName);
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("EditorFieldLabel"))->text(),
             QStringLiteral("商品名称：\n\n商品货号：\n\n商品单价：\n\n商品单位：\n\n商品数量：\n\n商品备注："));
    QCOMPARE(window.findChild<QCheckBox*>(QStringLiteral("KeepOpenCheckBox"))->text(), QStringLiteral("保存后不关闭本窗口"));
    QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("SaveButton"))->text(), QStringLiteral("保存"));
}

void TestProductEditorWindow::controlsApartAndReadable_data()
{
    QTest::addColumn<EditorMode>("mode");

    // Both modes are laid out because the keep-open check box is shown only in new mode.
    QTest::newRow("new") << EditorMode::NewMode; // with the keep-open check box
    QTest::newRow("modify") << EditorMode::ModifyMode;
}

void TestProductEditorWindow::controlsApartAndReadable()
{
    QFETCH(EditorMode, mode);
    EditorTable t;
    QVERIFY(t.open());
    ProductEditorWindow window(t.store, t.list, t.dialogs, mode);
    window.show();
    // Waiting for exposure gives the controls real geometry before the layout checks measure them.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    VERIFY_LAYOUT(window);
}

void TestProductEditorWindow::numericBoxesFilterTypedKeys_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // Traced: from "12a.5-x " the price box keeps the digits, the point and the minus and drops
    // the letters and the space, giving "12.5-".
    QTest::newRow("price") << "UnitPriceBox" << "12a.5-x " << "12.5-";
    QTest::newRow("price, full-width digits") << "UnitPriceBox" << QStringLiteral("１２") << QString();
    // The stock box drops the point and the "e" as well, so "-7.9e3" becomes "-793", and "abc1+"
    // keeps only "1".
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
    EditorTable t;
    QVERIFY(t.open());
    ProductEditorWindow window(t.store, t.list, t.dialogs, EditorMode::NewMode);

    typeInto(&window, box.toLatin1().constData(), typed);
    QCOMPARE(boxOf(&window, box.toLatin1().constData())->text(), shown);

    QLineEdit* edit = boxOf(&window, box.toLatin1().constData());
    // setText goes around the key filter; the Backspace that follows carries no text, so it checks
    // that the filter still lets editing keys through, "123" becoming "12".
    edit->setText(QStringLiteral("123"));
    QTest::keyClick(edit, Qt::Key_Backspace); // control keys keep working
    QCOMPARE(edit->text(), QStringLiteral("12"));
}

void TestProductEditorWindow::priceBoxRewrittenWhenLeft_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // Leaving the box rewrites the price to six significant digits, so 12.345678 shows as 12.3457.
    QTest::newRow("six digits") << "12.345678" << "12.3457";
    QTest::newRow("second point ends the number") << "1.5.3" << "1.5";
    // A zero price and a lone minus both leave the box empty.
    QTest::newRow("zero empties") << "0.0" << "";
    QTest::newRow("lone minus empties") << "-" << "";
}

void TestProductEditorWindow::priceBoxRewrittenWhenLeft()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    EditorTable t;
    QVERIFY(t.open());
    ProductEditorWindow window(t.store, t.list, t.dialogs, EditorMode::NewMode);
    QVERIFY(showActive(&window));

    typeInto(&window, "UnitPriceBox", typed);
    // While the focus stays in the box its text is exactly what was typed; the rewrite waits for
    // the Tab.
    QCOMPARE(boxOf(&window, "UnitPriceBox")->text(), typed);
    QTest::keyClick(boxOf(&window, "UnitPriceBox"), Qt::Key_Tab);

    // Tab leads from the price box straight to the unit box.
    QVERIFY(boxOf(&window, "UnitBox")->hasFocus());
    QCOMPARE(boxOf(&window, "UnitPriceBox")->text(), shown);
}

void TestProductEditorWindow::newProductThroughModalWindow()
{
    EditorTable t;
    QVERIFY(t.open());
    bool driven = false;
    // The shot fires inside the modal loop that openModal starts below; capturing locals by
    // reference holds because openModal returns before they go out of scope.
    QTimer::singleShot(0, this, [&] {
        auto* window = qobject_cast<ProductEditorWindow*>(QApplication::activeModalWidget());
        if (!window)
            return;
        typeProduct(window, QStringLiteral("测试商品"), QStringLiteral("K005"),
                    QStringLiteral("12.345678"), QStringLiteral("个"), QStringLiteral("12"));
        // The price was already rewritten to 12.3457 when typing moved on to the unit box; going
        // back into the price box checks that a save made with the focus there still stores that
        // rewritten value.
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

    ProductEditorWindow::openModal(t.store, t.list, t.dialogs, EditorMode::NewMode, nullptr);

    QVERIFY(driven);
    // The guard still running shows the editor closed after its own save, not through the 10 s
    // timeout.
    QVERIFY(guard.isActive());
    QCOMPARE(t.lastBox(), QStringLiteral("保存成功！"));
    // The table starts with four records, as the counts here and in the refusal tests show, so the
    // new product is record 5.
    QCOMPARE(t.store.RecordCount(), 5);
    QCOMPARE(t.field(5, 1), gbkBytes(QStringLiteral("测试商品")));
    QCOMPARE(t.field(5, 2), QByteArray("K005"));
    t.store.GoToRecord(5);
    // Compared against 12.3457 as a float widened to double, so the stored price carries float
    // precision.
    QCOMPARE(t.store.ReadField(3).real, double(12.3457f)); // the box's rewritten text, not what was typed
    QCOMPARE(t.field(5, 5), QByteArray("12"));
    QCOMPARE(t.field(5, 6), QByteArray());
    QVERIFY(!t.list.editorOpen());
    // After the editor closes the new product, row 4 with bookmark 20, is selected and scrolled
    // to.
    QCOMPARE(t.list.selectedRow(), 4);
    QCOMPARE(t.list.rowBookmark(4), 20);
    QCOMPARE(t.seen.scrolledTo, 4);
}

void TestProductEditorWindow::pastedStockIsStoredWhole()
{
    EditorTable t;
    QVERIFY(t.open());
    ProductEditorWindow window(t.store, t.list, t.dialogs, EditorMode::NewMode);
    QVERIFY(showActive(&window));
    typeProduct(&window, QStringLiteral("新品"), QStringLiteral("N1"),
                QStringLiteral("3"), QStringLiteral("件"), QString());

    // Pasting goes around the key filter, so the box shows "7.9" even though typing the point
    // would be dropped.
    QApplication::clipboard()->setText(QStringLiteral("7.9"));
    QLineEdit* stock = boxOf(&window, "StockBox");
    stock->setFocus();
    QTest::keyClick(stock, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(stock->text(), QStringLiteral("7.9"));
    clickSave(&window);

    QCOMPARE(t.lastBox(), QStringLiteral("保存成功！"));
    // Saving keeps only the integer part of the stock: 7.9 is stored as "7".
    QCOMPARE(t.field(5, 5), QByteArray("7"));
    QVERIFY(!window.isVisible());
}

void TestProductEditorWindow::zeroPriceEmptiesBoxAndIsRefused()
{
    EditorTable t;
    QVERIFY(t.open());
    ProductEditorWindow window(t.store, t.list, t.dialogs, EditorMode::NewMode);
    QVERIFY(showActive(&window));
    // The "0" is emptied as soon as typing moves on to the unit box; the save then meets an empty
    // price box and refuses it, with the record count still at 4 and the window still open.
    typeProduct(&window, QStringLiteral("新品"), QStringLiteral("N1"),
                QStringLiteral("0"), QStringLiteral("件"), QStringLiteral("1"));
    typeInto(&window, "UnitPriceBox", QString());

    clickSave(&window);

    QCOMPARE(boxOf(&window, "UnitPriceBox")->text(), QString());
    QCOMPARE(t.lastBox(), QStringLiteral("请输入商品单价！"));
    QCOMPARE(t.store.RecordCount(), 4);
    QVERIFY(window.isVisible());
    QVERIFY(t.list.editorOpen());
}

void TestProductEditorWindow::keepOpenStaysOpenWithBoxesKept()
{
    EditorTable t;
    QVERIFY(t.open());
    ProductEditorWindow window(t.store, t.list, t.dialogs, EditorMode::NewMode);
    QVERIFY(showActive(&window));
    typeProduct(&window, QStringLiteral("测试商品"), QStringLiteral("K005"),
                QStringLiteral("9.5"), QStringLiteral("个"), QStringLiteral("3"));
    auto* keepOpen = window.findChild<QCheckBox*>(QStringLiteral("KeepOpenCheckBox"));
    QVERIFY(keepOpen->isVisible());
    QVERIFY(!keepOpen->isChecked());
    // With the box checked a save keeps the window and its text; the list stays marked as being
    // edited and has no selection until the window closes.
    keepOpen->setChecked(true);

    clickSave(&window);
    QCOMPARE(t.lastBox(), QStringLiteral("保存成功！"));
    QVERIFY(window.isVisible());
    QCOMPARE(boxOf(&window, "ItemNumberBox")->text(), QStringLiteral("K005"));
    QVERIFY(t.list.editorOpen());
    QCOMPARE(t.list.selectedRow(), -1);

    // Saving the same boxes again is refused as a duplicate, so the count stays at 5.
    clickSave(&window);
    QCOMPARE(t.lastBox(), QStringLiteral("该商品已存在，请勿重复添加！"));
    QCOMPARE(t.store.RecordCount(), 5);

    window.close();
    QVERIFY(!t.list.editorOpen());
    // Closing then selects the product saved earlier, row 4.
    QCOMPARE(t.list.selectedRow(), 4);
}

void TestProductEditorWindow::modifyPrefillsAndRestoresRow()
{
    EditorTable t;
    QVERIFY(t.open());
    // The row is chosen before the window is built because modify mode prefills from the selected
    // row, here K003 with price 125 and stock 199.
    t.list.selectRow(2);
    ProductEditorWindow window(t.store, t.list, t.dialogs, EditorMode::ModifyMode);
    QVERIFY(window.hasProduct());
    QVERIFY(showActive(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("修改商品信息"));
    QCOMPARE(boxOf(&window, "ItemNumberBox")->text(), QStringLiteral("K003"));
    QCOMPARE(boxOf(&window, "UnitPriceBox")->text(), QStringLiteral("125"));
    QCOMPARE(boxOf(&window, "StockBox")->text(), QStringLiteral("199"));
    QCOMPARE(boxOf(&window, "RemarksBox")->text(), QStringLiteral("内衣"));
    QVERIFY(window.findChild<QCheckBox*>(QStringLiteral("KeepOpenCheckBox"))->isHidden());
    QVERIFY(t.list.editorOpen());

    // Closing must restore row 2, scroll to it and hand the focus back exactly once, without any
    // message box.
    const int focusBefore = t.seen.focusCount;
    window.close();
    QVERIFY(!t.list.editorOpen());
    QCOMPARE(t.list.selectedRow(), 2);
    QCOMPARE(t.seen.scrolledTo, 2);
    QCOMPARE(t.seen.focusCount, focusBefore + 1);
    QVERIFY(t.dialogs.boxes.empty());
}

void TestProductEditorWindow::modifyUntouchedZeroPriceSaves()
{
    EditorTable t;
    QVERIFY(t.open());
    QVERIFY(t.store.GoToBookmark(16));
    // Only the price of bookmark 16, the record in row 0, is given, set to 0; reload makes the
    // list show it before the row is selected.
    QVERIFY(t.store.ModifyRecord({FieldValue::absent(), FieldValue::absent(), FieldValue::doubleValue(0)}));
    t.list.reload();
    t.list.selectRow(0);
    ProductEditorWindow window(t.store, t.list, t.dialogs, EditorMode::ModifyMode);
    QVERIFY(showActive(&window));
    QCOMPARE(boxOf(&window, "UnitPriceBox")->text(), QStringLiteral("0"));

    // The price box never had the focus, so its text is saved as it stands.
    typeInto(&window, "StockBox", QStringLiteral("5"));
    clickSave(&window);

    QCOMPARE(t.lastBox(), QStringLiteral("保存成功！"));
    // Typing added "5" after the stored stock, so "100" became "1005".
    QCOMPARE(t.field(1, 5), QByteArray("1005"));
    QVERIFY(!window.isVisible());
    QCOMPARE(t.list.selectedRow(), 0);
}

void TestProductEditorWindow::unwritableCharacterIsRefused()
{
    EditorTable t;
    QVERIFY(t.open());
    const QByteArray before = t.fileBytes();
    ProductEditorWindow window(t.store, t.list, t.dialogs, EditorMode::NewMode);
    QVERIFY(showActive(&window));
    // setText puts the emoji in whole, since typeInto would send its two UTF-16 halves as separate
    // keys; the null name below leaves this text in place.
    boxOf(&window, "NameBox")->setText(QStringLiteral("新品😀"));
    typeProduct(&window, QString(), QStringLiteral("N1"),
                QStringLiteral("3"), QStringLiteral("件"), QStringLiteral("1"));

    clickSave(&window);

    // Names are stored as GBK bytes, as the new-product test checks, and the emoji has no GBK
    // form, so saving is refused with the file unchanged.
    QCOMPARE(t.lastBox(), QStringLiteral("商品名称含有无法保存的字符！"));
    QCOMPARE(t.fileBytes(), before);
    QVERIFY(window.isVisible());
}

void TestProductEditorWindow::modifyWithoutSelectionDoesNotOpen()
{
    EditorTable t;
    QVERIFY(t.open());
    t.list.selectRow(-1);
    const QByteArray before = t.fileBytes();
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(10000);

    // With no row selected openModal returns at once after one message, marking no editor open and
    // keeping the selection at -1.
    ProductEditorWindow::openModal(t.store, t.list, t.dialogs, EditorMode::ModifyMode, nullptr);

    QVERIFY(guard.isActive()); // returned without waiting for the user
    QCOMPARE(t.dialogs.boxes.size(), size_t(1));
    QCOMPARE(t.lastBox(), QStringLiteral("请先选择要修改的商品！"));
    QCOMPARE(t.fileBytes(), before);
    QVERIFY(!t.list.editorOpen());
    QCOMPARE(t.list.selectedRow(), -1);
}

void TestProductEditorWindow::untouchedBoxesSaveAsStored_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<float>("price");
    QTest::addColumn<QString>("stock"); // typed over the stock box; empty: left alone

    const QByteArray seedName = gbkBytes(QStringLiteral("测试商品"));
    // Each row stores a name or price in bookmark 17 that the editor's own text would not write
    // back the same way: a name cut inside a character, a lone 0x80 byte between letters, or a
    // price of seven significant digits that the six-digit rewrite would turn from 1.234567 into
    // 1.23457.
    QTest::newRow("name cut in a character") << gbkBytes(LongName) << 125.0f << QString();
    QTest::newRow("lone byte 80") << QByteArray("A\x80" "B") << 125.0f << QString();
    QTest::newRow("price of seven digits") << seedName << 1.234567f << QString();
    QTest::newRow("stock changed beside a cut name") << gbkBytes(LongName) << 1.234567f << QStringLiteral("7");
}

void TestProductEditorWindow::untouchedBoxesSaveAsStored()
{
    QFETCH(QByteArray, name);
    QFETCH(float, price);
    QFETCH(QString, stock);
    EditorTable t;
    QVERIFY(t.open());
    // The rewrite happens before the window is built so the editor opens on the changed record.
    QVERIFY(t.rewrite(17, {FieldValue::text(name.toStdString()), FieldValue::absent(), FieldValue::floatValue(price)}));
    const QByteArray before = t.fileBytes();
    ProductEditorWindow window(t.store, t.list, t.dialogs, EditorMode::ModifyMode);
    QVERIFY(showActive(&window));

    // Through the price box and out again, as tabbing through the form does.
    QLineEdit* priceBox = boxOf(&window, "UnitPriceBox");
    priceBox->setFocus();
    // QTRY_VERIFY waits for each focus change to arrive, because gaining and losing focus is what
    // would set off the price rewrite.
    QTRY_VERIFY(priceBox->hasFocus());
    QLineEdit* stockBox = boxOf(&window, "StockBox");
    stockBox->setFocus();
    QTRY_VERIFY(stockBox->hasFocus());
    if (!stock.isEmpty()) {
        // Selecting all first makes the typed stock replace the stored one instead of being added
        // to it.
        stockBox->selectAll();
        typeInto(&window, "StockBox", stock);
    }
    clickSave(&window);

    QCOMPARE(t.lastBox(), QStringLiteral("保存成功！"));
    QVERIFY(!window.isVisible());
    if (stock.isEmpty()) {
        // With no box typed in, saving leaves the whole file byte for byte as it was.
        QCOMPARE(t.fileBytes(), before);
    } else {
        QCOMPARE(t.field(2, 5), gbkBytes(stock));
        // Only the stock field may change; the cut name and the seven-digit price stay exactly as
        // stored.
        QCOMPARE(withoutField(t.fileBytes(), 1, 5), withoutField(before, 1, 5));
    }
}

void TestProductEditorWindow::searchModifyCloseSelectsTheProduct()
{
    Shop shop;
    QVERIFY(shop.start());
    shop.control<QLineEdit>("SearchBox")->setText(QStringLiteral("K003"));
    shop.click("SearchButton");
    // The search narrows the list to the one matching row, bookmark 18.
    QCOMPARE(shop.window->productList().rowCount(), 1);
    QCOMPARE(shop.selectedBookmark(), 18);

    // The driver must exist before the click, because the click blocks inside the editor's modal
    // loop, where its zero-delay shot then runs.
    ModalDriver driver([](ProductEditorWindow* editor) {
        boxOf(editor, "StockBox")->setText(QStringLiteral("150"));
        clickSave(editor);
    });
    shop.click("ModifyProductButton");

    QVERIFY(driver.driven());
    QVERIFY(!driver.timedOut());
    QCOMPARE(shop.dialogs.boxes.back().text, gbk("保存成功！"));
    // After the save the list shows all four records again with K003 still selected, its stock
    // column reading "150".
    QCOMPARE(shop.window->productList().rowCount(), 4);
    QCOMPARE(shop.selectedBookmark(), 18); // K003 again, now in row 2 of the whole list
    QCOMPARE(shop.window->productList().cellText(shop.window->productList().selectedRow(), 4), std::string("150"));
}

void TestProductEditorWindow::saveWithoutTableSaysWhyAtStart_data()
{
    QTest::addColumn<QString>("table"); // what stands where the table file belongs

    // Each row leaves the table unopenable in its own way: no file in a read-only folder, a folder
    // in its place, or a text file in its place.
    QTest::newRow("read-only folder") << QStringLiteral("nothing, folder read-only");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("not a table") << QStringLiteral("text");
}

void TestProductEditorWindow::saveWithoutTableSaysWhyAtStart()
{
    QFETCH(QString, table);
    Shop shop;
    QVERIFY(shop.dir.isValid());
    // Lowered before anything is prepared so that a root run also meets the read-only folder as
    // refused.
    const PermissionChecks checked;
    // Declared after shop, so owner rights return before the temporary folder is removed when shop
    // goes out of scope.
    const auto writableAgain = qScopeGuard([&shop] {
        QFile::setPermissions(shop.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    const QString path = QString::fromStdString(shop.tablePath);
    if (table == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (table == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a product table") > 0);
    } else {
        QVERIFY(QFile::setPermissions(shop.dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        // If a file can still be created, the folder is not read-only for this run and the row is
        // skipped.
        QFile probe(shop.dir.filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("this user writes into read-only folders all the same; the other rows fail the open instead");
        }
    }
    QVERIFY(shop.start());
    // Starting over an unopenable table gives exactly one message, and it must say something.
    QCOMPARE(shop.dialogs.boxes.size(), size_t(1));
    const std::string atStart = shop.dialogs.boxes.front().text;
    QVERIFY(!atStart.empty());

    ModalDriver driver([](ProductEditorWindow* editor) {
        typeProduct(editor, QStringLiteral("新品"), QStringLiteral("N1"),
                    QStringLiteral("3"), QStringLiteral("件"), QStringLiteral("1"));
        clickSave(editor);
        // The editor is closed here because a refused save leaves it open and the click would
        // otherwise block until the guard fires.
        editor->close();
    });
    shop.click("NewProductButton");

    QVERIFY(driver.driven());
    QCOMPARE(shop.dialogs.boxes.size(), size_t(2));
    // The save adds exactly one message, and it repeats the reason given at start.
    QCOMPARE(toQString(shop.dialogs.boxes.back().text), toQString(atStart));
}

QTEST_MAIN(TestProductEditorWindow)
#include "tst_producteditorwindow.moc"
