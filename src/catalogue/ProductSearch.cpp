// Every search scans the whole table again: the rows on screen may be an earlier result.
#include "ProductSearch.h"

#include "Conversions.h"
#include "Dialogs.h"
#include "Gbk.h"
#include "ProductField.h"
#include "ProductList.h"
#include "RecordScan.h"
#include "ShopStore.h"

namespace {

bool contains(const FieldValue& value, const std::string& key)
{
    // FindText gives -1 when the key does not occur in the field bytes.
    return FindText(value.bytes, key, 1, true) != -1;
}
}

bool RecordHoldsKey(const RecordRef& record, const std::string& key)
{
    return contains(record.field(fieldNumber(NameField)), key) || contains(record.field(fieldNumber(ItemNumberField)), key);
}

ProductSearch::ProductSearch(RecordStore& store, ProductList& list, Dialogs& dialogs)
    : store_(store), list_(list), dialogs_(dialogs)
{
}

std::vector<int> ProductSearch::matchingPositions(RecordStore& store, const std::string& key)
{
    std::vector<int> positions;
    scanRecords(store, [&](int position, const RecordRef& record) {
        if (RecordHoldsKey(record, key))
            positions.push_back(position);
    });
    return positions;
}

void ProductSearch::run(const std::optional<std::string>& boxText, const std::function<void()>& selectBoxText)
{
    // With no box text the key stays empty but the reload branch is skipped; no search runs, both
    // results stay empty, and the no-match message is shown.
    const std::string key = boxText ? TrimSpaces(*boxText) : std::string();
    if (boxText && key.empty()) {
        list_.reload();
    } else {
        std::vector<int> positions;
        std::vector<ProductRow> rows;
        // A shop store is searched only for real box text; otherwise the folder's table is
        // scanned.
        if (ShopStore* shared = list_.sharedStore(); shared && boxText) {
            StoreResult<std::vector<ProductRow>> found = shared->search(key);
            // On a failed search the box text is selected here and the method returns before the
            // final selectBoxText.
            if (!found.ok()) {
                dialogs_.inform(found.error);
                selectBoxText();
                return;
            }
            rows = std::move(found.value);
        } else if (boxText) {
            positions = matchingPositions(store_, key);
        }
        // An empty result from the shop store falls through to the no-match message, because
        // positions is also empty.
        if (!rows.empty()) {
            list_.showRows(rows, key);
        } else if (positions.empty()) {
            selectBoxText();
            dialogs_.inform(gbk("未查找到该货号商品，请核对后重试！\r\n\r\n搜索输入框不输入，则重新载入数据库全部商品。\r\n\r\n"
                                "清空搜索关键字点击搜索即可显示全部商品。"),
                            gbk("搜索提示："), MessageIcon::Information);
        } else {
            list_.showPositions(positions);
        }
    }
    // Reached on every path except a failed shop search; after the no-match message the text is
    // selected a second time.
    selectBoxText();
}
