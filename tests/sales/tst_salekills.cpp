// Whole sales (SalesOutbound on a real table and day file) killed with SIGKILL at each step,
// then settled by the next copy, at its start or before its own sale: afterwards the day holds
// exactly as many units as the stock went down by, and no intent is left. Also several copies
// selling one product while one of them dies.
#include "ChildProcess.h"
#include "SaleIntent.h"
#include "SalesFixture.h"

#include <QDir>
#include <QTest>

namespace {

constexpr int Quantity = 3;
constexpr int StartStock = 100; // K001 in the seed table

struct Worker : ChildProcess {
    Worker(const SalesFixture& f, int sales, int quantity, int killSale = -1, int killStep = -1)
        : ChildProcess(killSale < 0
                           ? std::vector<std::string>{ORVANTO_SALEWORKER, f.dir.path().toStdString(),
                                                      std::to_string(sales), std::to_string(quantity)}
                           : std::vector<std::string>{ORVANTO_SALEWORKER, f.dir.path().toStdString(),
                                                      std::to_string(sales), std::to_string(quantity),
                                                      std::to_string(killSale), std::to_string(killStep)})
    {
    }
};

int soldUnits(const SalesFixture& f)
{
    int units = 0;
    for (const std::vector<std::string>& line : ReadSalesDay(f.dayPath.toStdString()))
        units += line.size() > 3 ? TextToInteger(line[3]) : 0;
    return units;
}

QStringList intents(const SalesFixture& f)
{
    return QDir(f.dir.path()).entryList({QStringLiteral(".sale-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestSaleKills : public QObject {
    Q_OBJECT

private slots:
    // A copy makes three sales and dies in the second at `step`; the next copy settles.
    void killedAtEachStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("bySale");
        QTest::addColumn<int>("linesKept"); // lines of the killed copy once settled
        const struct { const char* name; int step; int lines; } steps[] = {
            {"intent written", saleSteps::IntentWritten, 1},
            {"day renamed", saleSteps::DayRenamed, 2},
            {"line marked", saleSteps::LineMarked, 2},
            {"write marked", saleSteps::WriteMarked, 2},
            {"stock written", saleSteps::StockWritten, 2},
            {"stock synced", saleSteps::StockSynced, 2},
            {"intent marked", saleSteps::IntentMarked, 2},
            {"intent removed", saleSteps::IntentRemoved, 2},
        };
        for (const auto& s : steps) {
            QTest::addRow("%s, settled at start", s.name) << s.step << false << s.lines;
            QTest::addRow("%s, settled before a sale", s.name) << s.step << true << s.lines;
        }
    }
    void killedAtEachStep()
    {
        QFETCH(int, step);
        QFETCH(bool, bySale);
        QFETCH(int, linesKept);
        SalesFixture f;
        QVERIFY(f.open());
        {
            Worker killed(f, 3, Quantity, 2, step);
            QVERIFY(killed.started());
            QVERIFY(killedBySigkill(killed.wait()));
        }
        QCOMPARE(int(ReadSalesDay(f.dayPath.toStdString()).size()), linesKept);

        if (bySale) {
            Worker next(f, 1, 1);
            QVERIFY(next.started());
            QVERIFY(exitedCleanly(next.wait()));
        } else {
            SettleInterruptedSales(f.store, f.dir.path().toStdString());
        }
        QCOMPARE(StartStock - f.stockOf("K001"), soldUnits(f));
        QCOMPARE(soldUnits(f), linesKept * Quantity + (bySale ? 1 : 0));
        QCOMPARE(intents(f), QStringList());
    }

    // The settling copy dies too, after lowering the dead copy's stock and before marking its
    // intent; a third copy must not lower it again.
    void settlerKilledAfterItsStockWrite()
    {
        SalesFixture f;
        QVERIFY(f.open());
        {
            Worker killed(f, 1, Quantity, 1, saleSteps::DayRenamed);
            QVERIFY(killedBySigkill(killed.wait()));
            Worker settler(f, 0, 1, 0, saleSteps::SettleStockWritten);
            QVERIFY(killedBySigkill(settler.wait()));
        }
        QCOMPARE(f.stockOf("K001"), StartStock - Quantity); // the settler's write is in place
        QCOMPARE(intents(f).size(), 1);
        SettleInterruptedSales(f.store, f.dir.path().toStdString());
        QCOMPARE(f.stockOf("K001"), StartStock - Quantity);
        QCOMPARE(soldUnits(f), Quantity);
        QCOMPARE(intents(f), QStringList());
    }

    // Three copies sell the same product at once; one kills itself in the middle of a sale and
    // another is killed from outside at whatever point it is. The others go on and settle.
    void copiesSellWhileOneDies_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("line stored, stock not written") << int(saleSteps::DayRenamed);
        QTest::newRow("stock written, not synced") << int(saleSteps::StockWritten);
    }
    void copiesSellWhileOneDies()
    {
        QFETCH(int, step);
        SalesFixture f;
        QVERIFY(f.open());
        Worker first(f, 15, 1);
        Worker dying(f, 15, 1, 6, step);
        Worker shot(f, 15, 1);
        QVERIFY(first.started() && dying.started() && shot.started());
        std::string line;
        int acknowledged = 0;
        while (acknowledged < 5 && shot.readLine(line))
            acknowledged += line.starts_with("sold") ? 1 : 0;
        QCOMPARE(acknowledged, 5);
        shot.kill();
        QVERIFY(killedBySigkill(dying.wait()));
        QVERIFY(exitedCleanly(first.wait()));

        SettleInterruptedSales(f.store, f.dir.path().toStdString());
        QCOMPARE(StartStock - f.stockOf("K001"), soldUnits(f));
        QVERIFY(soldUnits(f) >= 15 + 5 + 5);
        QCOMPARE(intents(f), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSaleKills)
#include "tst_salekills.moc"
