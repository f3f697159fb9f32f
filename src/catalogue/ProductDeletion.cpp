// The prompt quotes the row exactly as shown, so the user confirms what they see.
#include "ProductDeletion.h"

#include "Dialogs.h"
#include "Gbk.h"
#include "ProductField.h"
#include "ProductList.h"
#include "RecordStore.h"
#include "ShopStore.h"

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

    if (ShopStore* shared = list_.sharedStore()) {
        const StoreResult<> removed = shared->remove(list_.rowBookmark(row));
        if (!removed.ok())
            dialogs_.inform(removed.error);
    } else {
        const ProductRemoval removal = RemoveProductRecord(store_, list_.rowBookmark(row));
        if (!removal.found)
            dialogs_.inform(ProductNotFoundText(removal));
    }
    list_.reload();
    list_.updateRecordButtons();
}

ProductRemoval RemoveProductRecord(RecordStore& store, int32_t bookmark)
{
    // The table may have been changed by someone else since the bookmark was read; then the
    // current record is some other product and must not be touched.
    if (!store.GoToBookmark(bookmark))
        return {false, store.LastErrorCode()};
    ProductRemoval removal{true, 0};
    if (!store.DeleteRecord())
        removal.code = store.LastErrorCode();
    if (!store.PurgeDeleted() && removal.code == 0)
        removal.code = store.LastErrorCode();
    return removal;
}

std::string ProductNotFoundText(const ProductRemoval& removal)
{
    return removal.code != 0 ? StoreErrorText(removal.code) : gbk("该商品已不存在，可能已被其他程序删除。商品列表将重新载入。");
}
