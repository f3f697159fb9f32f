// A fresh copy of the seed product table in a temporary directory, opened the way the main
// window opens it, with a headless product list and scripted message boxes over it.
#pragma once

#include "Conversions.h"
#include "FakeDialogs.h"
#include "FakeProductList.h"
#include "Gbk.h"
#include "RecordStore.h"
#include "Resources.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

struct SeedTable {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("商品数据库.edb"));
    RecordStore store;
    FakeProductList list{store};
    FakeDialogs dialogs;

    // Writes the seed, opens it and fills the list; false when any step fails.
    bool open()
    {
        QFile file(path);
        const std::string seed = ProductSeedFile();
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly)
            || file.write(seed.data(), qint64(seed.size())) != qint64(seed.size()))
            return false;
        file.close();
        if (!store.OpenTable(path.toStdString(), gbk("数据库")) || !store.SetCurrentTable(gbk("数据库")))
            return false;
        list.reload();
        return true;
    }

    QByteArray fileBytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Field `field` of the record at `position` as text, GBK bytes.
    QByteArray field(int position, int field)
    {
        store.GoToRecord(position);
        return QByteArray::fromStdString(ValueToText(store.ReadField(field)));
    }

    QString lastBox() const
    {
        return dialogs.boxes.empty() ? QString() : toQString(dialogs.boxes.back().text);
    }
};

inline QByteArray gbkBytes(const QString& text)
{
    return QByteArray::fromStdString(fromQString(text).value_or(std::string()));
}
