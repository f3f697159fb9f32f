// The seed table behind the real product list, with a day file in the same run directory on a
// fixed day: what a sale reads and writes, and the line it appends.
#pragma once

#include "Conversions.h"
#include "FakeClock.h"
#include "Gbk.h"
#include "ProductField.h"
#include "SalesDayFile.h"
#include "ListedSeedTable.h"

#include <QByteArray>
#include <QFile>
#include <QString>

struct SalesFixture : ListedSeedTable {
    const QString& tablePath = path;
    QString dayPath = dir.filePath(QStringLiteral("2016-05-01.jl"));
    FakeClock clock;
    SalesDayFile dayFile{dir.path().toStdString(), clock};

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
