// libpq stays out of the process until a database is used, so a shop on the folder store pays
// nothing for the shared store at start-up.
#include "PgShopStore.h"

#include <QFile>
#include <QTest>

namespace {

bool libpqLoaded()
{
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libpq.so");
}

} // namespace

class TestLibPqOnFirstUse : public QObject {
    Q_OBJECT
private slots:
    void loadedOnlyWhenADatabaseIsUsed()
    {
        QVERIFY(!libpqLoaded());
        PgShopStore store(PgSettings{"host=/nonexistent-orvanto dbname=none connect_timeout=1"});
        QVERIFY(!libpqLoaded()); // creating the store is not using it
        const auto rows = store.allRows();
        QCOMPARE(rows.status, StoreStatus::Failed);
        QVERIFY(libpqLoaded());
    }
};

QTEST_GUILESS_MAIN(TestLibPqOnFirstUse)
#include "tst_libpqonfirstuse.moc"
