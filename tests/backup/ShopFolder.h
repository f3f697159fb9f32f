// A shop's folder in a temporary directory: the seed table, day files, and what a test reads back
// from them. The stock of K001 and the units sold in the day files are what must agree.
#pragma once

#include "Conversions.h"
#include "Gbk.h"
#include "ProductField.h"
#include "RecordStore.h"
#include "SalesDayFile.h"
#include "SeedTable.h"

#include <QDir>

#include <map>
#include <string>

struct ShopFolder : SeedTable {
    bool writeFile(const QString& name, const std::string& bytes) const
    {
        return fixtures::writeBytes(dir.filePath(name), bytes);
    }
    std::string readFile(const QString& name) const { return fixtures::readBytes(dir.filePath(name)); }
    // Every entry but "." and "..", hidden ones included, by name.
    QStringList entries() const;
};

// In code-point order, whatever the locale.
inline QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

inline QStringList ShopFolder::entries() const
{
    return sorted(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// The stock of the product with this item number in the folder's table, or -999999.
inline int stockIn(const std::string& folder, const char* itemNumber)
{
    RecordStore store;
    if (!store.OpenTable(folder + "/商品数据库.edb", gbk("库存")) || !store.SetCurrentTable(gbk("库存")))
        return -999999;
    for (int i = 1; i <= store.RecordCount(); ++i) {
        store.GoToRecord(i);
        if (ValueToText(store.ReadField(fieldNumber(ItemNumberField))) == itemNumber)
            return int(ValueToReal(store.ReadField(fieldNumber(StockField))));
    }
    return -999999;
}

// Units sold in every day file of the folder, all products together.
inline int unitsSoldIn(const std::string& folder)
{
    int units = 0;
    for (const std::string& day : ListSalesDayFiles(folder))
        for (const std::vector<std::string>& line : ReadSalesDay(folder + "/" + day))
            units += line.size() > 3 ? TextToInteger(line[3]) : 0;
    return units;
}
