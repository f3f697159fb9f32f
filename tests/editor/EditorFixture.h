// The seed table behind the real product list, with what the editor tests read and write
// around it: single fields, records rewritten behind the list's back, and the slot layout.
#pragma once

#include "Conversions.h"
#include "Gbk.h"
#include "ListedSeedTable.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct EditorTable : ListedSeedTable {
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
        list.selectBookmark(bookmark);
        return true;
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
