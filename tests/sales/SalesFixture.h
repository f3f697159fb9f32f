// A run directory holding a fresh copy of the seed product table, opened the way the main
// window opens it, with a headless product list, scripted message boxes and a fixed day.
#pragma once

#include "Conversions.h"
#include "FakeClock.h"
#include "FakeDialogs.h"
#include "FakeProductList.h"
#include "Gbk.h"
#include "ProductField.h"
#include "RecordStore.h"
#include "Resources.h"
#include "SalesDayFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

struct SalesFixture {
    QTemporaryDir dir;
    QString tablePath = dir.filePath(QStringLiteral("商品数据库.edb"));
    QString dayPath = dir.filePath(QStringLiteral("2016-05-01.jl"));
    RecordStore store;
    FakeProductList list{store};
    FakeDialogs dialogs;
    FakeClock clock;
    SalesDayFile dayFile{dir.path().toStdString(), clock};

    // Writes the seed, opens it and fills the list (row 0 selected); false when any step fails.
    bool open()
    {
        QFile file(tablePath);
        const std::string seed = ProductSeedFile();
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly)
            || file.write(seed.data(), qint64(seed.size())) != qint64(seed.size()))
            return false;
        file.close();
        if (!store.OpenTable(tablePath.toStdString(), gbk("数据库")) || !store.SetCurrentTable(gbk("数据库")))
            return false;
        list.reload();
        return true;
    }

    QByteArray dayBytes() const
    {
        QFile file(dayPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The stock of the record with this item number ("K001"), read from the table itself.
    int stockOf(const char* itemNumber)
    {
        for (int i = 1; i <= store.RecordCount(); ++i) {
            store.GoToRecord(i);
            if (ValueToText(store.ReadField(fieldNumber(ItemNumberField))) == itemNumber)
                return int(ValueToReal(store.ReadField(fieldNumber(StockField))));
        }
        return -999999;
    }

    QString lastBox() const
    {
        return dialogs.boxes.empty() ? QString() : toQString(dialogs.boxes.back().text);
    }
};

inline QByteArray g(const char* utf8)
{
    return QByteArray::fromStdString(gbk(utf8));
}

inline QByteArray salesLine(const QByteArray& customer, const QByteArray& product, const QByteArray& price,
                            const QByteArray& quantity, const QByteArray& amount)
{
    QByteArray out;
    for (const QByteArray& field : {customer, product, price, quantity, amount})
        out += field + "qwerdesfd";
    return out + "\r\n";
}
