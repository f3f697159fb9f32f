// A real product table in a temporary folder, written from the seed the program carries.
#pragma once

#include "Gbk.h"
#include "ProductTable.h"
#include "RecordStore.h"
#include "Resources.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

inline std::vector<std::string> gbkList(std::initializer_list<const char*> utf8)
{
    std::vector<std::string> texts;
    for (const char* text : utf8)
        texts.push_back(gbk(text));
    return texts;
}

inline bool writeFile(const std::string& path, const std::string& bytes)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

inline std::string readFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return bytes.toStdString();
}

// The seed table opened as the current table of `store`.
struct SeedTable {
    QTemporaryDir dir;
    std::string runDirectory = dir.path().toStdString();
    std::string path = productTablePath(runDirectory);

    bool open(RecordStore& store)
    {
        return dir.isValid() && writeFile(path, ProductSeedFile()) && store.OpenTable(path, gbk("数据库"))
            && store.SetCurrentTable(gbk("数据库"));
    }
};
