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
#include <vector>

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

    // Record `bookmark` rewritten with these values, as another program might have left it;
    // the list is reloaded and shows it selected.
    bool rewrite(int32_t bookmark, const std::vector<FieldValue>& values)
    {
        if (!store.GoToBookmark(bookmark) || !store.ModifyRecord(values))
            return false;
        list.reload();
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.rowBookmark(row) == bookmark)
                list.selectRow(row);
        return true;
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

// Where the product table's fields lie in its 92-byte slots, which start at byte 548.
constexpr int SlotStart = 548, SlotLength = 92;
constexpr int FieldOffset[6] = {4, 24, 44, 48, 68, 72};
constexpr int FieldWidth[6] = {20, 20, 4, 20, 4, 20};

// The file with field `field` (from 1) of slot `slot` (from 0) blanked, to compare all the rest.
inline QByteArray withoutField(QByteArray file, int slot, int field)
{
    const int start = SlotStart + slot * SlotLength + FieldOffset[field - 1];
    return file.replace(start, FieldWidth[field - 1], QByteArray(FieldWidth[field - 1], '\0'));
}

// 21 GBK bytes: a 20-byte field would end in the first byte of 三.
inline const QString LongName = QStringLiteral("A长名称商品测试一二三");
