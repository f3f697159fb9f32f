// The product editor's rules, driven without widgets on a real copy of the seed table.
#include "EditorFixture.h"
#include "ProductEditor.h"

#include <QStringList>
#include <QTest>

// Lets `EditorMode` serve as a QTest data column in the data functions below.
Q_DECLARE_METATYPE(EditorMode)

namespace {


// Each slot holds `fromQString`'s result; `boxes.value(i)` yields an empty string past the list's
// end, so a shorter list gives empty trailing boxes.
EditorInput input(const QStringList& boxes)
{
    EditorInput result;
    for (int i = 0; i < int(ProductFieldCount); ++i)
        result[i] = fromQString(boxes.value(i));
    return result;
}

// A product that passes every check (price 25, unit 个, stock 100, no remarks), so each test varies
// only the name and item number.
QStringList product(const QString& name, const QString& itemNumber)
{
    return {name, itemNumber, QStringLiteral("25"), QStringLiteral("个"), QStringLiteral("100"), QString()};
}

// Seed record K002 (bookmark 17, slot 1, row 1) as another program may have left it.
bool storeRaw(EditorTable& t, const QByteArray& name, float price, const QByteArray& remarks)
{
    // Name, price and remarks get new values; the other three fields are passed as absent.
    return t.rewrite(17, {FieldValue::text(name.toStdString()), FieldValue::absent(), FieldValue::floatValue(price),
                          FieldValue::absent(), FieldValue::absent(), FieldValue::text(remarks.toStdString())});
}

// The boxes exactly as prefill filled them: what the form hands over for boxes left alone.
EditorInput untouched(const EditorTexts& texts)
{
    // Every slot is filled from the prefilled texts, so none reads as unwritable.
    EditorInput in;
    for (std::size_t i = 0; i < ProductFieldCount; ++i)
        in[i] = texts[i];
    return in;
}

} // namespace

class TestProductEditor : public QObject {
    Q_OBJECT

private slots:
    void newProductDuplicateKey_data();
    void newProductDuplicateKey();
    void emptyBoxesInOrder_data();
    void emptyBoxesInOrder();
    void unwritableBoxIsRefused_data();
    void unwritableBoxIsRefused();
    void newProductTrimsKeyOnly();
    void duplicateCheckSeesTheCutText_data();
    void duplicateCheckSeesTheCutText();
    void untouchedSaveLeavesFileUnchanged_data();
    void untouchedSaveLeavesFileUnchanged();
    void modifyWritesOnlyTheChangedBox_data();
    void modifyWritesOnlyTheChangedBox();
    void selectionAfterModifyFollowsTheRecord_data();
    void selectionAfterModifyFollowsTheRecord();
    void unopenedTableIsReportedAsAtStart();
    void valuesAsTheFieldsHoldThem_data();
    void valuesAsTheFieldsHoldThem();
    void keepOpenSavesOnceThenRefusesRepeat();
    void closingWithoutSave_data();
    void closingWithoutSave();
    void modifyPrefillsFromSelectedRecord_data();
    void modifyPrefillsFromSelectedRecord();
    void modifyDuplicateSkipsOwnRecord_data();
    void modifyDuplicateSkipsOwnRecord();
    void modifyStoresNameAsTyped();
    void modifyWithoutSelectedRow();
    void modifyRecordGoneBeforeOpen();
    void modifyRecordGoneBeforeSave();
    void restockingWithOnlyLowStockShown();
    void failedWriteShowsStoreError_data();
    void failedWriteShowsStoreError();
    void priceTextAfterEditing_data();
    void priceTextAfterEditing();
};

void TestProductEditor::newProductDuplicateKey_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("itemNumber");
    QTest::addColumn<bool>("refused");

    // The duplicate check compares name and item number joined together, which is why the next
    // row's 测试 plus 商品K001 also collides.
    QTest::newRow("same name and item") << QStringLiteral("测试商品") << QStringLiteral("K001") << true;
    QTest::newRow("same concatenation") << QStringLiteral("测试") << QStringLiteral("商品K001") << true;
    QTest::newRow("blanks around name") << QStringLiteral(" 测试商品 ") << QStringLiteral("K001") << true;
    // Full-width blanks (U+3000) are trimmed from the key just like ASCII spaces.
    QTest::newRow("full-width blanks") << QStringLiteral("　测试商品") << QStringLiteral("K004　") << true;
    QTest::newRow("last record") << QStringLiteral("测试商品") << QStringLiteral("K004") << true;
    QTest::newRow("new item number") << QStringLiteral("测试商品") << QStringLiteral("K005") << false;
    // The comparison is case-sensitive, so `k001` is accepted.
    QTest::newRow("case differs") << QStringLiteral("测试商品") << QStringLiteral("k001") << false;
}

void TestProductEditor::newProductDuplicateKey()
{
    QFETCH(QString, name);
    QFETCH(QString, itemNumber);
    QFETCH(bool, refused);
    EditorTable t;
    QVERIFY(t.open());
    const QByteArray before = t.fileBytes();

    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::NewMode);
    QVERIFY(editor.prefill());
    // From here the list is marked as having an open editor until the matching call at the end.
    t.list.setEditorOpen(true);
    const auto outcome = editor.save(input(product(name, itemNumber)), false);

    // Exactly one box is expected either way: the refusal or the success notice.
    QCOMPARE(t.dialogs.boxes.size(), size_t(1));
    if (refused) {
        QCOMPARE(outcome, ProductEditor::SaveOutcome::Refused);
        QCOMPARE(t.lastBox(), QStringLiteral("该商品已存在，请勿重复添加！"));
        QCOMPARE(t.dialogs.boxes.back().icon, MessageIcon::Information);
        QCOMPARE(t.fileBytes(), before);
        // One reload, the one made by opening the table; a refusal adds none.
        QCOMPARE(t.seen.reloads, 1);
        return;
    }
    QCOMPARE(outcome, ProductEditor::SaveOutcome::SavedClose);
    QCOMPARE(t.lastBox(), QStringLiteral("保存成功！"));
    QCOMPARE(t.dialogs.boxes.back().icon, MessageIcon::None);
    QVERIFY(t.dialogs.boxes.back().title.empty());
    // The save adds a second reload, and the five rows include the new product.
    QCOMPARE(t.seen.reloads, 2);
    QCOMPARE(t.list.rowCount(), 5);
    QCOMPARE(t.list.selectedRow(), -1); // the reload leaves the selection to the editor

    t.list.setEditorOpen(false);
    editor.restoreSelection();
    // The new record gets bookmark 20 after the seed's 16 to 19 and lands on the last row, 4.
    // Record positions count from 1, so row 4 is position 5.
    QCOMPARE(t.list.selectedRow(), 4);
    QCOMPARE(t.list.rowBookmark(4), 20);
    QCOMPARE(t.seen.scrolledTo, 4);
    QCOMPARE(t.field(5, 2), gbkBytes(itemNumber));
}

void TestProductEditor::emptyBoxesInOrder_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("message"); // empty: the product is saved

    const QStringList full = {QStringLiteral("新品"), QStringLiteral("N1"), QStringLiteral("3"),
                              QStringLiteral("件"), QStringLiteral("5"), QStringLiteral("备注")};
    const QString messages[] = {QStringLiteral("请输入商品名称！"), QStringLiteral("请输入商品货号！"),
                                QStringLiteral("请输入商品单价！"), QStringLiteral("请输入商品单位！"),
                                QStringLiteral("请输入商品数量！")};
    // Boxes 0 to 4 are blanked one at a time; remarks, box 5, is left out because it may be empty.
    for (int box = 0; box < 5; ++box) {
        QStringList boxes = full;
        boxes[box].clear();
        QTest::addRow("box %d empty", box) << boxes << messages[box];
    }
    QTest::newRow("all empty") << QStringList(6, QString()) << messages[0];
    QStringList laterEmpty = full;
    laterEmpty[1].clear();
    laterEmpty[4].clear();
    // Boxes 1 and 4 are both empty; only the item-number message appears, so the checks run in box
    // order and stop at the first hit.
    QTest::newRow("first empty box wins") << laterEmpty << messages[1];
    QStringList noRemarks = full;
    noRemarks[5].clear();
    QTest::newRow("remarks may be empty") << noRemarks << QString();
    // A single space counts as filled; only a truly empty box is refused.
    QTest::newRow("blanks are not empty") << QStringList{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                                                         QStringLiteral(" "), QStringLiteral(" "), QString()}
                                          << QString();
}

void TestProductEditor::emptyBoxesInOrder()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    EditorTable t;
    QVERIFY(t.open());
    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::NewMode);

    // No prefill first: in new mode the save does not depend on it.
    const auto outcome = editor.save(input(boxes), false);

    if (!message.isEmpty()) {
        QCOMPARE(outcome, ProductEditor::SaveOutcome::Refused);
        QCOMPARE(t.lastBox(), message);
        // Empty-box messages carry no icon, unlike the duplicate notice.
        QCOMPARE(t.dialogs.boxes.back().icon, MessageIcon::None);
        // The seed's four records stay four on refusal and become five on success.
        QCOMPARE(t.store.RecordCount(), 4);
        return;
    }
    QCOMPARE(outcome, ProductEditor::SaveOutcome::SavedClose);
    QCOMPARE(t.store.RecordCount(), 5);
    // A name of blanks is trimmed to nothing in a new product.
    QCOMPARE(t.field(5, 1), gbkBytes(boxes[0].trimmed()));
}

void TestProductEditor::unwritableBoxIsRefused_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("message");

    const char* captions[] = {"商品名称", "商品货号", "商品单价", "商品单位", "商品数量", "商品备注"};
    // One row per field; each message is the box's caption followed by the same suffix.
    for (int box = 0; box < int(ProductFieldCount); ++box)
        QTest::newRow(captions[box]) << box << QString::fromUtf8(captions[box]) + QStringLiteral("含有无法保存的字符！");
}

void TestProductEditor::unwritableBoxIsRefused()
{
    QFETCH(int, box);
    QFETCH(QString, message);
    EditorTable t;
    QVERIFY(t.open());
    const QByteArray before = t.fileBytes();
    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::NewMode);

    EditorInput in = input(product(QStringLiteral("新品"), QStringLiteral("N1")));
    // `std::nullopt` marks a box whose text could not be turned into bytes.
    in[box] = std::nullopt;
    QCOMPARE(editor.save(in, false), ProductEditor::SaveOutcome::Refused);

    QCOMPARE(t.lastBox(), message);
    QCOMPARE(t.fileBytes(), before);
}

void TestProductEditor::newProductTrimsKeyOnly()
{
    EditorTable t;
    QVERIFY(t.open());
    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::NewMode);

    // Blanks are placed in every box to show that only name and item number are trimmed.
    const QStringList boxes = {QStringLiteral(" 　新 品 "), QStringLiteral("  N1　"), QStringLiteral(" 2"),
                               QStringLiteral(" 件 "), QStringLiteral(" 3"), QStringLiteral(" 备注 ")};
    QCOMPARE(editor.save(input(boxes), false), ProductEditor::SaveOutcome::SavedClose);

    // Only the ends are trimmed: the inner space of 新 品 stays, and both ASCII and full-width
    // blanks go.
    QCOMPARE(t.field(5, 1), gbkBytes(QStringLiteral("新 品")));
    QCOMPARE(t.field(5, 2), gbkBytes(QStringLiteral("N1")));
    // Number boxes store the parsed value, so " 2" reads back as "2".
    QCOMPARE(t.field(5, 3), QByteArray("2"));
    // Unit and remarks keep their blanks exactly as typed.
    QCOMPARE(t.field(5, 4), gbkBytes(boxes[3]));
    QCOMPARE(t.field(5, 5), QByteArray("3"));
    QCOMPARE(t.field(5, 6), gbkBytes(boxes[5]));
}

void TestProductEditor::valuesAsTheFieldsHoldThem_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored"); // GBK bytes as the field reads back

    QTest::newRow("stock 12") << int(StockField) << QStringLiteral("12") << QByteArray("12");
    // Stock keeps the integer part, rounding toward zero: 7.9 gives 7, -7.9 gives -7, and text
    // with no digits gives 0.
    QTest::newRow("stock 7.9 truncated") << int(StockField) << QStringLiteral("7.9") << QByteArray("7");
    QTest::newRow("stock -7.9 toward zero") << int(StockField) << QStringLiteral("-7.9") << QByteArray("-7");
    QTest::newRow("stock without number") << int(StockField) << QStringLiteral("-") << QByteArray("0");
    // Price is kept at single precision and reads back to six significant digits, so 12.345678
    // becomes 12.3457.
    QTest::newRow("price to single precision") << int(UnitPriceField) << QStringLiteral("12.345678")
                                               << QByteArray("12.3457");
    QTest::newRow("price 19.9") << int(UnitPriceField) << QStringLiteral("19.9") << QByteArray("19.9");
    QTest::newRow("name of 24 bytes") << int(NameField) << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX")
                                      << QByteArray("ABCDEFGHIJKLMNOPQRST");
    // Twelve Chinese characters take 24 GBK bytes; the first ten fill the 20-byte field exactly.
    QTest::newRow("chinese name of 24 bytes") << int(NameField) << QStringLiteral("一二三四五六七八九十甲乙")
                                              << gbkBytes(QStringLiteral("一二三四五六七八九十"));
    QTest::newRow("name of 20 bytes kept whole") << int(NameField) << QStringLiteral("ABCDEFGHIJKLMNOPQRST")
                                                 << QByteArray("ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("remarks of 21 bytes") << int(RemarksField) << QStringLiteral("123456789012345678901")
                                         << QByteArray("12345678901234567890");
    // Cut to the whole characters that fit, never in the middle of one.
    QTest::newRow("name of 21 bytes") << int(NameField) << LongName << gbkBytes(QStringLiteral("A长名称商品测试一二"));
    QTest::newRow("name trimmed, then cut") << int(NameField) << QStringLiteral("　") + LongName
                                            << gbkBytes(QStringLiteral("A长名称商品测试一二"));
    // K plus ten characters is 21 bytes, so the last character goes and 19 bytes remain; the unit
    // and remarks rows below follow the same rule.
    QTest::newRow("item number of 21 bytes") << int(ItemNumberField) << QStringLiteral("K一二三四五六七八九十")
                                             << gbkBytes(QStringLiteral("K一二三四五六七八九"));
    QTest::newRow("unit of 21 bytes") << int(UnitField) << QStringLiteral("1个个个个个个个个个个")
                                      << gbkBytes(QStringLiteral("1个个个个个个个个个"));
    QTest::newRow("remarks of 22 bytes") << int(RemarksField) << QStringLiteral("1二三四五六七八九十甲乙")
                                         << gbkBytes(QStringLiteral("1二三四五六七八九十"));
}

void TestProductEditor::valuesAsTheFieldsHoldThem()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    EditorTable t;
    QVERIFY(t.open());
    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::NewMode);

    QStringList boxes = product(QStringLiteral("新品"), QStringLiteral("N1"));
    boxes[box] = typed;
    QCOMPARE(editor.save(input(boxes), false), ProductEditor::SaveOutcome::SavedClose);

    // Boxes count from 0 and fields from 1, so box `box` is field `box + 1` of the new record at
    // position 5.
    QCOMPARE(t.field(5, box + 1), stored);
}

void TestProductEditor::duplicateCheckSeesTheCutText_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("refused");

    QTest::newRow("same long name") << LongName << LongName << true;
    // Both names lose their last character to the cut, leaving the same A长名称商品测试一二, so the second
    // is a duplicate.
    QTest::newRow("differs past the cut") << LongName << QStringLiteral("A长名称商品测试一二四") << true;
    QTest::newRow("long name, then its cut form") << LongName << QStringLiteral("A长名称商品测试一二") << true;
    // Here the texts differ within the kept part (…一三 against …一二), so the second is accepted.
    QTest::newRow("differs before the cut") << LongName << QStringLiteral("A长名称商品测试一三三") << false;
}

void TestProductEditor::duplicateCheckSeesTheCutText()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, refused);
    EditorTable t;
    QVERIFY(t.open());
    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::NewMode);

    // Keep-open saves reuse one editor, so the second save is checked against the record the first
    // one wrote.
    QCOMPARE(editor.save(input(product(first, QStringLiteral("N1"))), true), ProductEditor::SaveOutcome::SavedKeepOpen);
    const auto outcome = editor.save(input(product(second, QStringLiteral("N1"))), true);

    QCOMPARE(outcome, refused ? ProductEditor::SaveOutcome::Refused : ProductEditor::SaveOutcome::SavedKeepOpen);
    QCOMPARE(t.store.RecordCount(), refused ? 5 : 6);
    if (refused)
        QCOMPARE(t.lastBox(), QStringLiteral("该商品已存在，请勿重复添加！"));
}

void TestProductEditor::untouchedSaveLeavesFileUnchanged_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<float>("price");
    QTest::addColumn<QByteArray>("remarks");

    const QByteArray seedName = gbkBytes(QStringLiteral("测试商品"));
    const QByteArray trousers = gbkBytes(QStringLiteral("裤子"));
    QTest::newRow("seed record") << seedName << 125.0f << trousers;
    QTest::newRow("name cut in a character") << gbkBytes(LongName) << 125.0f << trousers;
    // Stored bytes the boxes may not reproduce exactly, in both the name and the remarks.
    QTest::newRow("lone byte 80") << QByteArray("A\x80" "B") << 125.0f << QByteArray("\x80");
    QTest::newRow("price of seven digits") << seedName << 1.234567f << trousers;
    // 1234567 shows as 1.23457e+006, which would read back as 1234570 if it were written again.
    QTest::newRow("price beyond six digits") << seedName << 1234567.0f << trousers;
    QTest::newRow("remarks of 20 bytes") << seedName << 125.0f << QByteArray("12345678901234567890");
    QTest::newRow("remarks cut in a character") << seedName << 125.0f << gbkBytes(QStringLiteral("1二三四五六七八九十甲"));
    QTest::newRow("all at once") << gbkBytes(LongName) << 1.234567f << QByteArray("x\x80");
}

void TestProductEditor::untouchedSaveLeavesFileUnchanged()
{
    QFETCH(QByteArray, name);
    QFETCH(float, price);
    QFETCH(QByteArray, remarks);
    EditorTable t;
    QVERIFY(t.open());
    QVERIFY(storeRaw(t, name, price, remarks));
    const QByteArray before = t.fileBytes();
    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::ModifyMode);
    const auto prefilled = editor.prefill();
    QVERIFY(prefilled);
    // The prefilled name is exactly the 20 stored bytes, even when they end partway through a
    // character.
    QCOMPARE(QByteArray::fromStdString((*prefilled)[NameField]), name.left(20));

    // Saving the boxes untouched must still report success while writing nothing that changes a
    // byte.
    QCOMPARE(editor.save(untouched(*prefilled), false), ProductEditor::SaveOutcome::SavedClose);

    QCOMPARE(t.lastBox(), QStringLiteral("保存成功！"));
    QCOMPARE(t.fileBytes(), before);
}

void TestProductEditor::modifyWritesOnlyTheChangedBox_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored"); // the field read back

    QTest::newRow("stock") << int(StockField) << QStringLiteral("7") << QByteArray("7");
    QTest::newRow("price") << int(UnitPriceField) << QStringLiteral("2.5") << QByteArray("2.5");
    QTest::newRow("unit") << int(UnitField) << QStringLiteral("件") << gbkBytes(QStringLiteral("件"));
    // In modify mode the leading space is kept; it plus LongName is 22 bytes, and whole characters
    // are cut down to exactly 20.
    QTest::newRow("long name cut whole") << int(NameField) << QStringLiteral(" ") + LongName
                                         << gbkBytes(QStringLiteral(" A长名称商品测试一二"));
    QTest::newRow("long remarks cut whole") << int(RemarksField) << QStringLiteral("1二三四五六七八九十甲")
                                            << gbkBytes(QStringLiteral("1二三四五六七八九十"));
}

void TestProductEditor::modifyWritesOnlyTheChangedBox()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    EditorTable t;
    QVERIFY(t.open());
    // A name the table cut and a price with more digits than the box shows stay as they are.
    QVERIFY(storeRaw(t, gbkBytes(LongName), 1.234567f, QByteArray("x\x80")));
    const QByteArray before = t.fileBytes();
    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::ModifyMode);
    const auto prefilled = editor.prefill();
    QVERIFY(prefilled);

    // All boxes as prefilled, then only one replaced.
    EditorInput in = untouched(*prefilled);
    in[box] = fromQString(typed);
    QCOMPARE(editor.save(in, false), ProductEditor::SaveOutcome::SavedClose);

    // Record position 2 is slot 1, the record `storeRaw` rewrote.
    QCOMPARE(t.field(2, box + 1), stored);
    // Blanking the changed field in both files shows that every other byte, including the cut name
    // and the seven-digit price, is unchanged.
    QCOMPARE(withoutField(t.fileBytes(), 1, box + 1), withoutField(before, 1, box + 1));
}

// With only low stock shown, a product restocked in the editor leaves the list at the reload,
// and nothing else is selected in its place when the editor closes.
void TestProductEditor::restockingWithOnlyLowStockShown()
{
    EditorTable t;
    QVERIFY(t.open());
    t.list.setLowStockLevel(199); // K001 holds 100, K003 199
    t.list.setLowStockOnly(true);
    // Row 1 of the filtered list is K003, as the prefill check confirms.
    t.list.selectRow(1);
    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::ModifyMode);
    const auto prefilled = editor.prefill();
    QVERIFY(prefilled);
    QCOMPARE(prefilled->at(ItemNumberField), std::string("K003"));

    EditorInput in = untouched(*prefilled);
    // 500 lifts K003 above the low-stock level of 199, so the save's reload drops it and only K001
    // remains.
    in[StockField] = std::string("500");
    QCOMPARE(editor.save(in, false), ProductEditor::SaveOutcome::SavedClose);
    QCOMPARE(t.list.rowCount(), 1);
    QCOMPARE(t.list.cellText(0, 1), std::string("K001"));
    editor.restoreSelection();
    // The editor does not fall back to the row now holding K001.
    QCOMPARE(t.list.selectedRow(), -1);
}

void TestProductEditor::selectionAfterModifyFollowsTheRecord_data()
{
    QTest::addColumn<bool>("searched"); // the list shows only K003, as after searching for it
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("removed");  // another copy removes the record before the editor closes
    QTest::addColumn<int>("row");       // the row selected afterwards, -1 for none

    QTest::newRow("search, save") << true << true << false << 2;
    // Closing unsaved keeps the one-row search result, so K003 is on row 0.
    QTest::newRow("search, close") << true << false << false << 0;
    // A save brings the full list back, with K003 (bookmark 18) on row 2, as the first row shows.
    QTest::newRow("search, save, record gone") << true << true << true << -1;
    QTest::newRow("plain list, save") << false << true << false << 2;
    QTest::newRow("plain list, close") << false << false << false << 2;
    QTest::newRow("plain list, record gone") << false << true << true << -1;
}

void TestProductEditor::selectionAfterModifyFollowsTheRecord()
{
    QFETCH(bool, searched);
    QFETCH(bool, saved);
    QFETCH(bool, removed);
    QFETCH(int, row);
    EditorTable t;
    QVERIFY(t.open());
    if (searched)
        t.showBookmarks({18});
    else
        t.list.selectRow(2);
    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::ModifyMode);
    const auto prefilled = editor.prefill();
    QVERIFY(prefilled);
    t.list.setEditorOpen(true);

    if (saved) {
        EditorInput in = untouched(*prefilled);
        in[StockField] = std::string("5");
        QCOMPARE(editor.save(in, false), ProductEditor::SaveOutcome::SavedClose);
    }
    if (removed) {
        // The record is deleted and purged, then the list reloaded, before the editor closes, so
        // there is no row left to select.
        QVERIFY(t.store.GoToBookmark(18) && t.store.DeleteRecord() && t.store.PurgeDeleted());
        t.list.reload();
    }
    // The editor is marked closed before the selection is restored, as in the real close.
    t.list.setEditorOpen(false);
    editor.restoreSelection();

    QCOMPARE(t.list.selectedRow(), row);
    if (row >= 0) {
        // The selection is found by bookmark, and the list scrolls to that row.
        QCOMPARE(t.list.rowBookmark(row), 18);
        QCOMPARE(t.seen.scrolledTo, row);
    }
}

void TestProductEditor::unopenedTableIsReportedAsAtStart()
{
    // No table current, as after a start whose open failed.
    RecordStore store;
    FakeDialogs dialogs;
    // A real product list without a table: the failure text it was given is what the save shows.
    ProductList list(store, dialogs);
    list.setTableOpenFailure(gbk("指定文件未找到"));
    ProductEditor editor(store, list, dialogs, EditorMode::NewMode);

    QCOMPARE(editor.save(input(product(QStringLiteral("新品"), QStringLiteral("N1"))), false),
             ProductEditor::SaveOutcome::Failed);

    QCOMPARE(dialogs.boxes.size(), size_t(1));
    // The box repeats the open failure's text exactly, and it is the only box shown.
    QCOMPARE(dialogs.boxes.back().text, gbk("指定文件未找到"));
}

void TestProductEditor::keepOpenSavesOnceThenRefusesRepeat()
{
    EditorTable t;
    QVERIFY(t.open());
    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::NewMode);
    const EditorInput in = input(product(QStringLiteral("测试商品"), QStringLiteral("K005")));

    QCOMPARE(editor.save(in, true), ProductEditor::SaveOutcome::SavedKeepOpen);
    QCOMPARE(t.lastBox(), QStringLiteral("保存成功！"));
    // The first save stored 测试商品K005, so the identical second one is refused and the count stays
    // at five.
    QCOMPARE(editor.save(in, true), ProductEditor::SaveOutcome::Refused);
    QCOMPARE(t.lastBox(), QStringLiteral("该商品已存在，请勿重复添加！"));
    QCOMPARE(t.store.RecordCount(), 5);
}

void TestProductEditor::closingWithoutSave_data()
{
    QTest::addColumn<EditorMode>("mode");
    QTest::addColumn<int>("expectedRow");

    // New mode ends on the last row, 3 of the seed's four, whatever the selection was.
    QTest::newRow("new selects last row") << EditorMode::NewMode << 3;
    // Modify mode returns to row 1, where it was opened, even though the selection was cleared.
    QTest::newRow("modify keeps its row") << EditorMode::ModifyMode << 1;
}

void TestProductEditor::closingWithoutSave()
{
    QFETCH(EditorMode, mode);
    QFETCH(int, expectedRow);
    EditorTable t;
    QVERIFY(t.open());
    t.list.selectRow(1);
    ProductEditor editor(t.store, t.list, t.dialogs, mode);
    QVERIFY(editor.prefill());
    t.list.selectRow(-1); // whatever happened to the selection meanwhile

    editor.restoreSelection();

    QCOMPARE(t.list.selectedRow(), expectedRow);
    QCOMPARE(t.seen.scrolledTo, expectedRow);
    // The list is focused exactly once and no box is shown.
    QCOMPARE(t.seen.focusCount, 1);
    QVERIFY(t.dialogs.boxes.empty());
}

void TestProductEditor::modifyPrefillsFromSelectedRecord_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("first") << 0 << QStringList{QStringLiteral("测试商品"), QStringLiteral("K001"), QStringLiteral("25"),
                                               QStringLiteral("个"), QStringLiteral("100"), QStringLiteral("T恤")};
    // Prices show without decimals when whole, e.g. 125500.
    QTest::newRow("last") << 3 << QStringList{QStringLiteral("测试商品"), QStringLiteral("K004"), QStringLiteral("125500"),
                                              QStringLiteral("辆"), QStringLiteral("200"), QStringLiteral("吉普车")};
}

void TestProductEditor::modifyPrefillsFromSelectedRecord()
{
    QFETCH(int, row);
    QFETCH(QStringList, texts);
    EditorTable t;
    QVERIFY(t.open());
    t.list.selectRow(row);
    t.store.GoToRecord(2); // the current record must not matter

    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::ModifyMode);
    // `mode()` reports the mode given at construction.
    QCOMPARE(editor.mode(), EditorMode::ModifyMode);
    const auto prefilled = editor.prefill();

    QVERIFY(prefilled);
    // Each of the six prefilled texts must match the selected row's record, not the current one.
    for (int i = 0; i < int(ProductFieldCount); ++i)
        QCOMPARE(toQString((*prefilled)[i]), texts[i]);
    QVERIFY(t.dialogs.boxes.empty());
}

void TestProductEditor::modifyDuplicateSkipsOwnRecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("itemNumber");
    QTest::addColumn<bool>("refused");

    QTest::newRow("unchanged") << QStringLiteral("测试商品") << QStringLiteral("K002") << false;
    QTest::newRow("another record's item") << QStringLiteral("测试商品") << QStringLiteral("K003") << true;
    // Blanks are trimmed for the check, so 测试商品 plus K001 matches another record even though
    // modify stores them as typed.
    QTest::newRow("another record's, blanks") << QStringLiteral("测试商品 ") << QStringLiteral(" K001") << true;
    // Name and item number are compared joined, so 测试 plus 商品K004 collides with K004.
    QTest::newRow("another record's concatenation") << QStringLiteral("测试") << QStringLiteral("商品K004") << true;
    QTest::newRow("new item number") << QStringLiteral("测试商品") << QStringLiteral("K009") << false;
}

void TestProductEditor::modifyDuplicateSkipsOwnRecord()
{
    QFETCH(QString, name);
    QFETCH(QString, itemNumber);
    QFETCH(bool, refused);
    EditorTable t;
    QVERIFY(t.open());
    t.list.selectRow(1); // K002, bookmark 17
    const QByteArray before = t.fileBytes();
    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::ModifyMode);
    QVERIFY(editor.prefill());
    t.list.setEditorOpen(true);

    QStringList boxes = {name, itemNumber, QStringLiteral("125"), QStringLiteral("双"), QStringLiteral("150"),
                         QStringLiteral("裤子")};
    // Keep-open is false, so a success reports SavedClose.
    const auto outcome = editor.save(input(boxes), false);

    if (refused) {
        QCOMPARE(outcome, ProductEditor::SaveOutcome::Refused);
        QCOMPARE(t.lastBox(), QStringLiteral("该商品已存在，请勿重复添加！"));
        QCOMPARE(t.fileBytes(), before);
        return;
    }
    QCOMPARE(outcome, ProductEditor::SaveOutcome::SavedClose);
    QCOMPARE(t.lastBox(), QStringLiteral("保存成功！"));
    // The record is modified in place, so the count stays at four.
    QCOMPARE(t.store.RecordCount(), 4);
    QCOMPARE(t.field(2, 2), gbkBytes(itemNumber));
    QCOMPARE(t.field(2, 5), QByteArray("150"));
    QCOMPARE(t.field(1, 5), QByteArray("100")); // no other record touched
    QCOMPARE(t.field(3, 5), QByteArray("199"));

    t.list.setEditorOpen(false);
    editor.restoreSelection();
    // After closing, the selection returns to K002 on row 1.
    QCOMPARE(t.list.selectedRow(), 1);
}

void TestProductEditor::modifyStoresNameAsTyped()
{
    EditorTable t;
    QVERIFY(t.open());
    t.list.selectRow(0);
    ProductEditor modify(t.store, t.list, t.dialogs, EditorMode::ModifyMode);
    QVERIFY(modify.prefill());
    // In modify mode the blanks around name and item number are kept in the stored fields.
    QCOMPARE(modify.save(input(product(QStringLiteral(" 测试商品 "), QStringLiteral("K001 "))), false),
             ProductEditor::SaveOutcome::SavedClose);
    QCOMPARE(t.field(1, 1), gbkBytes(QStringLiteral(" 测试商品 ")));
    QCOMPARE(t.field(1, 2), gbkBytes(QStringLiteral("K001 ")));

    // The stored blanks now take part in the comparison, so the trimmed key no longer repeats it.
    ProductEditor create(t.store, t.list, t.dialogs, EditorMode::NewMode);
    // The joined key 测试商品K001 no longer equals the stored one with its blanks, so a fifth record
    // is added.
    QCOMPARE(create.save(input(product(QStringLiteral("测试商品"), QStringLiteral("K001"))), false),
             ProductEditor::SaveOutcome::SavedClose);
    QCOMPARE(t.store.RecordCount(), 5);
}

void TestProductEditor::modifyWithoutSelectedRow()
{
    EditorTable t;
    QVERIFY(t.open());
    t.list.selectRow(-1);
    // Moving the current record does not stand in for a selection.
    t.store.GoToRecord(3);
    const QByteArray before = t.fileBytes();
    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::ModifyMode);

    QVERIFY(!editor.prefill());
    QCOMPARE(t.lastBox(), QStringLiteral("请先选择要修改的商品！"));
    // Save refuses with the same message as prefill and writes nothing.
    QCOMPARE(editor.save(input(product(QStringLiteral("新品"), QStringLiteral("N1"))), false),
             ProductEditor::SaveOutcome::Refused);
    QCOMPARE(t.lastBox(), QStringLiteral("请先选择要修改的商品！"));
    QCOMPARE(t.fileBytes(), before);

    editor.restoreSelection();
    QCOMPARE(t.list.selectedRow(), -1);
    // With nothing selected, restoring still focuses the list once and selects no row.
    QCOMPARE(t.seen.focusCount, 1);
}

void TestProductEditor::modifyRecordGoneBeforeOpen()
{
    EditorTable t;
    QVERIFY(t.open());
    t.list.selectRow(3); // bookmark 19, about to be removed behind the list's back
    // The list still shows bookmark 19, but the record is purged from the store without a reload.
    QVERIFY(t.store.GoToBookmark(19) && t.store.DeleteRecord() && t.store.PurgeDeleted());
    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::ModifyMode);

    // Prefill looks the record up by bookmark and refuses when it is gone.
    QVERIFY(!editor.prefill());
    QCOMPARE(t.lastBox(), QStringLiteral("该商品已不存在，请刷新后重试！"));
}

void TestProductEditor::modifyRecordGoneBeforeSave()
{
    EditorTable t;
    QVERIFY(t.open());
    t.list.selectRow(1);
    ProductEditor editor(t.store, t.list, t.dialogs, EditorMode::ModifyMode);
    const auto prefilled = editor.prefill();
    QVERIFY(prefilled);
    // The record disappears between prefill and save; the save must find that out itself.
    QVERIFY(t.store.GoToBookmark(17) && t.store.DeleteRecord() && t.store.PurgeDeleted());
    const QByteArray before = t.fileBytes();

    EditorInput in;
    for (int i = 0; i < int(ProductFieldCount); ++i)
        in[i] = (*prefilled)[i];
    QCOMPARE(editor.save(in, false), ProductEditor::SaveOutcome::Refused);

    QCOMPARE(t.lastBox(), QStringLiteral("该商品已不存在，请刷新后重试！"));
    QCOMPARE(t.fileBytes(), before);
}

void TestProductEditor::failedWriteShowsStoreError_data()
{
    QTest::addColumn<EditorMode>("mode");
    QTest::addColumn<qint64>("truncateTo");

    // A header cut short: the record count cannot be read, so nothing can be appended.
    QTest::newRow("new, header cut") << EditorMode::NewMode << qint64(10);
    // The last slot keeps only its id: the record is found but cannot be rewritten.
    QTest::newRow("modify, slot cut") << EditorMode::ModifyMode << qint64(548 + 3 * 92 + 4);
}

void TestProductEditor::failedWriteShowsStoreError()
{
    QFETCH(EditorMode, mode);
    QFETCH(qint64, truncateTo);
    EditorTable t;
    QVERIFY(t.open());
    // Row 3 (bookmark 19) is selected, so in modify mode the last slot, the truncated one, is the
    // record rewritten.
    t.list.selectRow(3);
    ProductEditor editor(t.store, t.list, t.dialogs, mode);
    const auto prefilled = editor.prefill();
    QVERIFY(prefilled);
    // Truncated after prefill, so the failure comes from the write, not the lookup.
    QVERIFY(QFile::resize(t.path, truncateTo));

    const auto outcome = editor.save(input(product(QStringLiteral("新品"), QStringLiteral("N1"))), true);

    QCOMPARE(outcome, ProductEditor::SaveOutcome::Failed);
    QVERIFY(t.store.LastErrorCode() != 0);
    // The box shows the store's own text for its last error code, and that text is not empty.
    QCOMPARE(t.lastBox(), toQString(StoreErrorText(t.store.LastErrorCode())));
    QVERIFY(!t.lastBox().isEmpty());
    // A failed save makes no reload beyond the one made when the table was opened.
    QCOMPARE(t.seen.reloads, 1);
    // The file keeps its truncated size: nothing was appended or extended.
    QCOMPARE(t.fileBytes().size(), truncateTo);
}

void TestProductEditor::priceTextAfterEditing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // Prices show six significant digits, so 12.345678 becomes 12.3457.
    QTest::newRow("rounded to six digits") << QStringLiteral("12.345678") << QStringLiteral("12.3457");
    QTest::newRow("whole") << QStringLiteral("25") << QStringLiteral("25");
    // The text shows the parsed value, so leading and trailing zeros disappear.
    QTest::newRow("leading zeros") << QStringLiteral("007.50") << QStringLiteral("7.5");
    QTest::newRow("negative") << QStringLiteral("-3.25") << QStringLiteral("-3.25");
    // Only the leading number counts: `1.5.3` reads as 1.5.
    QTest::newRow("leading number only") << QStringLiteral("1.5.3") << QStringLiteral("1.5");
    // Zero, negative zero, text with no digits and empty text all leave the box empty.
    QTest::newRow("zero empties") << QStringLiteral("0") << QString();
    QTest::newRow("negative zero empties") << QStringLiteral("-0.0") << QString();
    QTest::newRow("no number empties") << QStringLiteral("-.") << QString();
    QTest::newRow("empty stays empty") << QString() << QString();
    // Beyond six digits the text switches to exponent form with a three-digit exponent.
    QTest::newRow("large") << QStringLiteral("1234567.5") << QStringLiteral("1.23457e+006");
}

void TestProductEditor::priceTextAfterEditing()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // All typed texts here can be turned into bytes, so the optional is dereferenced directly.
    const std::string once = NormalizedPriceText(*fromQString(typed));
    QCOMPARE(QString::fromStdString(once), shown);
    QCOMPARE(NormalizedPriceText(once), once); // leaving the box again changes nothing
}

QTEST_GUILESS_MAIN(TestProductEditor)
#include "tst_producteditor.moc"
