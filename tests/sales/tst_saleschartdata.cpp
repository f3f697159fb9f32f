// The chart's figures over real day files in a temporary run directory.
#include "FakeDialogs.h"
#include "Gbk.h"
#include "SalesChartData.h"
#include "SalesRecords.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QByteArray sale(const QByteArray& quantity, const QByteArray& amount)
{
    QByteArray out;
    for (const QByteArray& field : {QByteArray("c"), QByteArray("p"), QByteArray("25"), quantity, amount})
        out += field + "qwerdesfd";
    return out + "\r\n";
}

void write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray g(const char* utf8)
{
    return QByteArray::fromStdString(gbk(utf8));
}

QString dayName(int i)
{
    return QDate(2016, 1, 1).addDays(i).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".jl");
}

} // namespace

class TestSalesChartData : public QObject {
    Q_OBJECT

private slots:
    // Days with one sale of i pieces for i yuan; the chart keeps the last 30, oldest first.
    void keepsTheLastDaysWithSales_data()
    {
        QTest::addColumn<int>("dayCount");
        QTest::addColumn<int>("firstShown");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("fewer than 30") << 7 << 0;
        QTest::newRow("exactly 30") << 30 << 0;
        QTest::newRow("more than 30") << 45 << 15;
    }
    void keepsTheLastDaysWithSales()
    {
        QFETCH(int, dayCount);
        QFETCH(int, firstShown);
        QTemporaryDir dir;
        for (int i = 0; i < dayCount; ++i)
            write(dir, dayName(i), sale(QByteArray::number(i + 1), QByteArray::number(i + 1) + ".5"));

        const SalesChartData data(dir.path().toStdString());
        QCOMPARE(int(data.days().size()), dayCount - firstShown);
        for (int i = 0; i < int(data.days().size()); ++i) {
            const int n = firstShown + i;
            QCOMPARE(QString::fromStdString(data.days()[i].name), dayName(n));
            QCOMPARE(data.days()[i].pieces, n + 1);
            QCOMPARE(data.days()[i].amount, float(n + 1.5));
        }
    }

    // One day file's bytes; the sums are the records window's: whole pieces, leading digits.
    void sumsADayLikeTheRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<float>("amount");
        QTest::newRow("two sales, blank line between") << sale("2", "50") + "\r\n" + sale("3", "75.5") << 5 << 125.5f;
        QTest::newRow("short line keeps what it has") << sale("2", "50") + "cqwerdesfdpqwerdesfd25qwerdesfd4\r\n" << 6 << 50.0f;
        QTest::newRow("odd texts count as their number") << sale(g("3件"), g("12.5元")) + sale("abc", "x") << 3 << 12.5f;
        QTest::newRow("no last line end") << sale("1", "9").chopped(2) << 1 << 9.0f;
    }
    void sumsADayLikeTheRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, pieces);
        QFETCH(float, amount);
        QTemporaryDir dir;
        write(dir, QStringLiteral("2016-05-01.jl"), bytes);
        const SalesChartData data(dir.path().toStdString());
        QCOMPARE(int(data.days().size()), 1);
        QCOMPARE(data.days()[0].pieces, pieces);
        QCOMPARE(data.days()[0].amount, amount);

        // The very totals the records window shows for that day.
        FakeDialogs dialogs;
        SalesRecords records(dir.path().toStdString(), dialogs);
        records.ShowDay("2016-05-01.jl");
        QCOMPARE(data.days()[0].pieces, records.DayItemCount());
        QCOMPARE(data.days()[0].amount, records.DayAmountTotal());
    }

    // An empty day, a FIFO under a day's name and a folder are no days with sales; the newest
    // real days still fill the chart behind them.
    void skipsDaysWithoutSales()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 31; ++i)
            write(dir, dayName(i), sale("1", "1"));
        write(dir, dayName(40), QByteArray());
        write(dir, dayName(41), "\r\n\r\n");
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(dayName(42))).constData(), 0600), 0);
        QVERIFY(QDir(dir.path()).mkdir(dayName(43)));

        const SalesChartData data(dir.path().toStdString());
        QCOMPARE(int(data.days().size()), 30);
        QCOMPARE(QString::fromStdString(data.days().front().name), dayName(1));
        QCOMPARE(QString::fromStdString(data.days().back().name), dayName(30));
    }
};

QTEST_GUILESS_MAIN(TestSalesChartData)
#include "tst_saleschartdata.moc"
