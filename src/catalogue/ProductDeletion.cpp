// The prompt quotes the row exactly as shown, so the user confirms what they see.
#include "ProductDeletion.h"

#include "Dialogs.h"
#include "Gbk.h"
#include "ProductField.h"
#include "ProductList.h"
#include "RecordStore.h"

#include <string>

ProductDeletion::ProductDeletion(RecordStore& store, ProductList& list, Dialogs& dialogs)
    : store_(store), list_(list), dialogs_(dialogs)
{
}

void ProductDeletion::run()
{
    const int row = list_.selectedRow();
    // The selection can be cleared while the button stays enabled; then there is nothing to delete.
    if (row == -1) {
        dialogs_.inform(gbk("请先选择要删除的商品！"));
        return;
    }

    const std::string prompt = gbk("您确定要删除： ") + list_.cellText(row, listColumn(NameField)) + gbk("- ") + list_.cellText(row, listColumn(ItemNumberField))
        + gbk(" 的商品？");
    if (!dialogs_.confirm(prompt, gbk("删除")))
        return;

    if (store_.GoToBookmark(list_.rowBookmark(row))) {
        store_.DeleteRecord();
        store_.PurgeDeleted();
    } else {
        // The table was changed by someone else since the list was read; the current record
        // is some other product and must not be touched.
        const int code = store_.LastErrorCode();
        dialogs_.inform(code != 0 ? StoreErrorText(code) : gbk("该商品已不存在，可能已被其他程序删除。商品列表将重新载入。"));
    }
    list_.reload();
    list_.updateRecordButtons();
}
