// The product editor's rules. The record being modified is pinned by its bookmark when the
// editor opens, so neither a prefill nor a save ever falls back to whatever record is current.
#include "ProductEditor.h"

#include "Conversions.h"
#include "Dialogs.h"
#include "Gbk.h"
#include "ProductListAccess.h"
#include "RecordStore.h"

#include <utility>
#include <vector>

namespace {

const char* const BoxCaptions[EditorBoxCount] = {
    "商品名称", "商品货号", "商品单价", "商品单位", "商品数量", "商品备注",
};

// Remarks may stay empty; every other box must hold something.
const char* const EmptyBoxMessages[StockBox + 1] = {
    "请输入商品名称！", "请输入商品货号！", "请输入商品单价！", "请输入商品单位！", "请输入商品数量！",
};

} // namespace

ProductEditor::ProductEditor(RecordStore& store, ProductListAccess& list, Dialogs& dialogs, std::string caption)
    : store_(store)
    , list_(list)
    , dialogs_(dialogs)
    , caption_(std::move(caption))
{
}

EditorMode ProductEditor::mode() const
{
    return caption_ == gbk("新建商品") ? EditorMode::NewMode : EditorMode::ModifyMode;
}

std::optional<EditorTexts> ProductEditor::prefill()
{
    EditorTexts texts;
    if (mode() == EditorMode::NewMode)
        return texts;

    savedRow_ = list_.selectedRow();
    targetBookmark_ = savedRow_ >= 0 ? list_.rowBookmark(savedRow_) : 0;
    if (!findTarget())
        return std::nullopt;
    for (std::size_t box = 0; box < EditorBoxCount; ++box)
        texts[box] = ValueToText(store_.ReadField(static_cast<int>(box) + 1));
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
    for (std::size_t box = NameBox; box <= StockBox; ++box) {
        if (input[box] && input[box]->empty()) {
            dialogs_.inform(gbk(EmptyBoxMessages[box]));
            return SaveOutcome::Refused;
        }
    }
    // Storing a substitute character would silently change what the user typed.
    for (std::size_t box = 0; box < EditorBoxCount; ++box) {
        if (!input[box]) {
            dialogs_.inform(unwritableText(static_cast<EditorBox>(box)));
            return SaveOutcome::Refused;
        }
    }

    const std::string& name = *input[NameBox];
    const std::string& itemNumber = *input[ItemNumberBox];
    if (isDuplicate(TrimSpaces(name) + TrimSpaces(itemNumber))) {
        dialogs_.inform(gbk("该商品已存在，请勿重复添加！"), {}, MessageIcon::Information);
        return SaveOutcome::Refused;
    }

    const FieldValue price = FieldValue::doubleValue(TextToNumber(*input[UnitPriceBox]));
    const FieldValue unit = FieldValue::text(*input[UnitBox]);
    const FieldValue stock = FieldValue::doubleValue(TextToNumber(*input[StockBox]));
    const FieldValue remarks = FieldValue::text(*input[RemarksBox]);
    bool written = false;
    if (!modifying) {
        written = store_.AddRecord({FieldValue::text(TrimSpaces(name)), FieldValue::text(TrimSpaces(itemNumber)),
                                    price, unit, stock, remarks});
    } else {
        // A modified record keeps its name and item number exactly as typed.
        if (!findTarget())
            return SaveOutcome::Refused;
        written = store_.ModifyRecord({FieldValue::text(name), FieldValue::text(itemNumber),
                                       price, unit, stock, remarks});
    }
    if (!written) {
        dialogs_.inform(StoreErrorText(store_.LastErrorCode()));
        return SaveOutcome::Failed;
    }

    dialogs_.inform(gbk("保存成功！"));
    list_.reload();
    list_.focusList();
    return keepOpen && !modifying ? SaveOutcome::SavedKeepOpen : SaveOutcome::SavedClose;
}

void ProductEditor::restoreSelection()
{
    // A new record is always the last slot, hence the last row after the reload.
    const int row = mode() == EditorMode::NewMode ? list_.rowCount() - 1 : savedRow_;
    if (row >= 0 && row < list_.rowCount()) {
        list_.selectRow(row);
        list_.scrollToRow(row);
    }
    list_.focusList();
}

std::string ProductEditor::unwritableText(EditorBox box)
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
    const int code = store_.LastErrorCode();
    dialogs_.inform(code != 0 ? StoreErrorText(code) : gbk("该商品已不存在，请刷新后重试！"));
    return false;
}

bool ProductEditor::isDuplicate(const std::string& key)
{
    const bool modifying = mode() == EditorMode::ModifyMode;
    const int count = store_.RecordCount();
    for (int position = 1; position <= count; ++position) {
        store_.GoToRecord(position);
        if (modifying && store_.GetBookmark() == targetBookmark_)
            continue;
        if (ValueToText(store_.ReadField(1)) + ValueToText(store_.ReadField(2)) == key)
            return true;
    }
    return false;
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
