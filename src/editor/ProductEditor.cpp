// The product editor's rules. The record being modified is pinned by its bookmark when the
// editor opens, so neither a prefill nor a save ever falls back to whatever record is current.
#include "ProductEditor.h"

#include "Conversions.h"
#include "Dialogs.h"
#include "ErrorCodes.h"
#include "Gbk.h"
#include "ProductListAccess.h"
#include "RecordStore.h"
#include "ShopStore.h"

#include <utility>
#include <vector>

namespace {

const char* const BoxCaptions[ProductFieldCount] = {
    "商品名称", "商品货号", "商品单价", "商品单位", "商品数量", "商品备注",
};

// Remarks may stay empty; every other box must hold something.
const char* const EmptyBoxMessages[StockField + 1] = {
    "请输入商品名称！", "请输入商品货号！", "请输入商品单价！", "请输入商品单位！", "请输入商品数量！",
};

bool isTextBox(std::size_t box)
{
    return box != UnitPriceField && box != StockField;
}

} // namespace

ProductEditor::ProductEditor(RecordStore& store, ProductListAccess& list, Dialogs& dialogs, EditorMode mode)
    : store_(store)
    , list_(list)
    , dialogs_(dialogs)
    , mode_(mode)
{
}

std::optional<EditorTexts> ProductEditor::prefill()
{
    EditorTexts texts;
    if (mode() == EditorMode::NewMode)
        return texts;

    const int row = list_.selectedRow();
    targetBookmark_ = row >= 0 ? list_.rowBookmark(row) : 0;
    if (ShopStore* shared = list_.sharedStore()) {
        if (targetBookmark_ <= 0) {
            dialogs_.inform(gbk("请先选择要修改的商品！"));
            return std::nullopt;
        }
        const StoreResult<ProductRow> product = shared->row(targetBookmark_);
        if (!product.ok()) {
            dialogs_.inform(product.error);
            return std::nullopt;
        }
        const ProductRow& p = product.value;
        texts = {ValueToText(FieldValue::text(p.name)), ValueToText(FieldValue::text(p.itemNumber)),
                 ValueToText(FieldValue::floatValue(p.price)), ValueToText(FieldValue::text(p.unit)),
                 ValueToText(FieldValue::intValue(p.stock)), ValueToText(FieldValue::text(p.remarks))};
        filled_ = texts;
        return texts;
    }
    if (!findTarget())
        return std::nullopt;
    for (std::size_t box = 0; box < ProductFieldCount; ++box)
        texts[box] = ValueToText(store_.ReadField(fieldNumber(ProductField(box))));
    filled_ = texts;
    return texts;
}

ProductEditor::SaveOutcome ProductEditor::save(const EditorInput& input, bool keepOpen)
{
    const bool modifying = mode() == EditorMode::ModifyMode;
    if (modifying && targetBookmark_ <= 0) {
        dialogs_.inform(gbk("请先选择要修改的商品！"));
        return SaveOutcome::Refused;
    }
    // Only a box of length 0 counts as empty; blanks are a deliberate entry.
    for (std::size_t box = NameField; box <= StockField; ++box) {
        if (input[box] && input[box]->empty()) {
            dialogs_.inform(gbk(EmptyBoxMessages[box]));
            return SaveOutcome::Refused;
        }
    }
    // Storing a substitute character would silently change what the user typed.
    for (std::size_t box = 0; box < ProductFieldCount; ++box) {
        if (!input[box]) {
            dialogs_.inform(unwritableText(static_cast<ProductField>(box)));
            return SaveOutcome::Refused;
        }
    }

    // The texts as the record will hold them. A new product's name and item number are trimmed;
    // a modified record keeps them as typed. Cutting here, at a character boundary, leaves the
    // store nothing to cut in the middle of a character, and the duplicate check sees what is stored.
    std::array<std::string, ProductFieldCount> texts;
    std::array<bool, ProductFieldCount> untouched{};
    for (std::size_t box = 0; box < ProductFieldCount; ++box) {
        texts[box] = *input[box];
        untouched[box] = modifying && filled_ && texts[box] == (*filled_)[box];
        if (untouched[box] || !isTextBox(box))
            continue;
        if (!modifying && (box == NameField || box == ItemNumberField))
            texts[box] = TrimSpaces(TextLeftWhole(TrimSpaces(texts[box]), TextFieldBytes));
        else
            texts[box] = TextLeftWhole(texts[box], TextFieldBytes);
    }

    if (ShopStore* shared = list_.sharedStore())
        return saveTo(*shared, texts, untouched, keepOpen);

    if (isDuplicate(TrimSpaces(texts[NameField]) + TrimSpaces(texts[ItemNumberField]))) {
        dialogs_.inform(gbk("该商品已存在，请勿重复添加！"), {}, MessageIcon::Information);
        return SaveOutcome::Refused;
    }

    // An untouched box leaves its field alone: its text may show a character that cannot be
    // written back, and a price is shown with six digits only.
    std::vector<FieldValue> values(ProductFieldCount);
    for (std::size_t box = 0; box < ProductFieldCount; ++box) {
        if (untouched[box])
            continue;
        values[box] = isTextBox(box) ? FieldValue::text(texts[box]) : FieldValue::doubleValue(TextToNumber(texts[box]));
    }
    bool written = false;
    if (!modifying) {
        written = store_.AddRecord(values);
    } else {
        if (!findTarget())
            return SaveOutcome::Refused;
        written = store_.ModifyRecord(values);
    }
    if (!written) {
        reportFailedWrite();
        return SaveOutcome::Failed;
    }

    dialogs_.inform(gbk("保存成功！"));
    list_.reload();
    list_.focusList();
    return keepOpen && !modifying ? SaveOutcome::SavedKeepOpen : SaveOutcome::SavedClose;
}

ProductEditor::SaveOutcome ProductEditor::saveTo(ShopStore& shared, const std::array<std::string, ProductFieldCount>& texts,
                                                 const std::array<bool, ProductFieldCount>& untouched, bool keepOpen)
{
    // The store checks for a duplicate inside its own write, so two tills cannot add the same
    // product at once.
    const bool modifying = mode() == EditorMode::ModifyMode;
    StoreResult<> written;
    if (!modifying) {
        const StoreResult<int32_t> added = shared.add(NewProduct{texts[NameField], texts[ItemNumberField],
                                                                 TextToNumber(texts[UnitPriceField]), texts[UnitField],
                                                                 TextToNumber(texts[StockField]), texts[RemarksField]});
        written = added.ok() ? StoreResult<>::success() : StoreResult<>::failureOf(added);
    } else {
        ProductChange change;
        auto text = [&](ProductField box) { return untouched[box] ? std::nullopt : std::optional(texts[box]); };
        auto number = [&](ProductField box) {
            return untouched[box] ? std::nullopt : std::optional(TextToNumber(texts[box]));
        };
        change.name = text(NameField);
        change.itemNumber = text(ItemNumberField);
        change.price = number(UnitPriceField);
        change.unit = text(UnitField);
        change.stock = number(StockField);
        change.remarks = text(RemarksField);
        written = shared.modify(targetBookmark_, change);
    }
    if (written.status == StoreStatus::Duplicate) {
        dialogs_.inform(written.error, {}, MessageIcon::Information);
        return SaveOutcome::Refused;
    }
    if (!written.ok()) {
        dialogs_.inform(written.error);
        return written.status == StoreStatus::NotFound ? SaveOutcome::Refused : SaveOutcome::Failed;
    }
    dialogs_.inform(gbk("保存成功！"));
    list_.reload();
    list_.focusList();
    return keepOpen && !modifying ? SaveOutcome::SavedKeepOpen : SaveOutcome::SavedClose;
}

void ProductEditor::restoreSelection()
{
    int row = -1;
    if (mode() == EditorMode::NewMode) {
        // A new record is always the last slot, hence the last row after the reload.
        row = list_.rowCount() - 1;
        if (row >= 0)
            list_.selectRow(row);
    } else if (targetBookmark_ > 0) {
        // After a save the list shows the whole table, where the row it was opened on (in a
        // search result) may hold another product.
        row = list_.selectBookmark(targetBookmark_);
    }
    if (row >= 0)
        list_.scrollToRow(row);
    list_.focusList();
}

std::string ProductEditor::unwritableText(ProductField box)
{
    return gbk(BoxCaptions[box]) + gbk("含有无法保存的字符！");
}

bool ProductEditor::findTarget()
{
    if (targetBookmark_ <= 0) {
        dialogs_.inform(gbk("请先选择要修改的商品！"));
        return false;
    }
    if (store_.GoToBookmark(targetBookmark_))
        return true;
    dialogs_.inform(ModifyTargetGoneText(store_.LastErrorCode()));
    return false;
}

void ProductEditor::reportFailedWrite()
{
    // With no table open, the store's own words describe its state, not the cause.
    const std::string unopened = list_.tableOpenFailure();
    const int code = store_.LastErrorCode();
    dialogs_.inform(code == StoreError::NoCurrentTable && !unopened.empty() ? unopened : StoreErrorText(code));
}

bool ProductEditor::isDuplicate(const std::string& key)
{
    return HasDuplicateProduct(store_, key, mode() == EditorMode::ModifyMode ? targetBookmark_ : 0);
}

bool HasDuplicateProduct(RecordStore& store, const std::string& key, int32_t skipBookmark)
{
    const int count = store.RecordCount();
    for (int position = 1; position <= count; ++position) {
        store.GoToRecord(position);
        if (skipBookmark > 0 && store.GetBookmark() == skipBookmark)
            continue;
        if (ValueToText(store.ReadField(fieldNumber(NameField))) + ValueToText(store.ReadField(fieldNumber(ItemNumberField))) == key)
            return true;
    }
    return false;
}

std::string ModifyTargetGoneText(int code)
{
    return code != 0 ? StoreErrorText(code) : gbk("该商品已不存在，请刷新后重试！");
}

std::string NormalizedPriceText(const std::string& text)
{
    const std::string shown = FloatToText(static_cast<float>(TextToNumber(text)));
    return shown == "0" ? std::string() : shown;
}

bool PriceBoxAccepts(char32_t c)
{
    return (c >= U'0' && c <= U'9') || c == U'-' || c == U'.';
}

bool StockBoxAccepts(char32_t c)
{
    return (c >= U'0' && c <= U'9') || c == U'-';
}
