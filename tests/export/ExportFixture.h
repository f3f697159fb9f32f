// Product lists for the export and report tests: the seed table read through the headless list,
// or rows set by hand for texts the editor would never produce.
#pragma once

#include "FakeProductList.h"
#include "Gbk.h"
#include "RecordStore.h"
#include "Resources.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

inline std::vector<std::string> productTitles()
{
    return {gbk("名称"), gbk("货号"), gbk("单价"), gbk("单位"), gbk("库存"), gbk("备注")};
}

struct ListFixture {
    QTemporaryDir dir;
    RecordStore store;
    FakeProductList list{store};

    // The four sample products, shown as the main window shows them.
    bool loadSeed()
    {
        const std::string path = dir.filePath(QStringLiteral(u"商品数据库.edb")).toStdString();
        const std::string seed = ProductSeedFile();
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::WriteOnly) || file.write(seed.data(), qint64(seed.size())) != qint64(seed.size()))
            return false;
        file.close();
        if (!store.OpenTable(path, gbk("数据库")) || !store.SetCurrentTable(gbk("数据库")))
            return false;
        list.reload();
        return list.rowCount() == 4;
    }

    void setRows(const std::vector<std::vector<std::string>>& rows)
    {
        list.titles = productTitles();
        list.rows.clear();
        int32_t bookmark = 1;
        for (const auto& texts : rows)
            list.rows.push_back({texts, bookmark++});
        list.selected = list.rows.empty() ? -1 : 0;
    }

    // Keeps only the rows whose name or item number contains the key, as a search leaves the list.
    void keepRowsMatching(const std::string& key)
    {
        std::erase_if(list.rows, [&](const FakeProductList::Row& row) {
            return row.texts.at(0).find(key) == std::string::npos && row.texts.at(1).find(key) == std::string::npos;
        });
    }
};
