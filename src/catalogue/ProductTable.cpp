// Seed write and open of the product table.
#include "ProductTable.h"

#include "Dialogs.h"
#include "Gbk.h"
#include "RecordStore.h"
#include "Resources.h"

#include <QFile>

std::string productTablePath(const std::string& runDirectory)
{
    return runDirectory + "/商品数据库.edb";
}

std::string openProductTable(const std::string& runDirectory, RecordStore& store, Dialogs& dialogs)
{
    const std::string path = productTablePath(runDirectory);
    // NewOnly: a file that appears meanwhile is left alone as well. A failed write is not
    // reported here; the open below fails and says why.
    QFile seed(QString::fromStdString(path));
    if (!seed.exists() && seed.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const std::string bytes = ProductSeedFile();
        seed.write(bytes.data(), static_cast<qint64>(bytes.size()));
        seed.close();
    }

    const std::string alias = gbk("数据库");
    std::string failure;
    if (!store.OpenTable(path, alias)) {
        failure = StoreErrorText(store.LastErrorCode());
        dialogs.inform(failure);
    }
    store.SetCurrentTable(alias);
    return failure;
}
