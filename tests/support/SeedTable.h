// The seed product table as a fresh file in a temporary run directory.
// Invariant: every table fixture starts from the bytes the program itself writes as its seed.
#pragma once

#include "FileBytes.h"

#include "Gbk.h"
#include "RecordStore.h"
#include "Resources.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

// The seed written as 商品数据库.edb in a run directory of its own.
struct SeedTable {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("商品数据库.edb"));

    std::string runDirectory() const { return dir.path().toStdString(); }
    bool write() const { return dir.isValid() && fixtures::writeBytes(path, ProductSeedFile()); }
    // Writes the seed and makes it the current table of `store`.
    bool open(RecordStore& store) const
    {
        return write() && store.OpenTable(path.toStdString(), gbk("数据库")) && store.SetCurrentTable(gbk("数据库"));
    }
    QByteArray fileBytes() const { return QByteArray::fromStdString(fixtures::readBytes(path)); }
};
