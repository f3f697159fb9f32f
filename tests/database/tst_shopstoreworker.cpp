// The store worker over both stores: results come back in the order asked, on the asking
// thread, while that thread's event loop keeps running; a receiver that is gone gets nothing;
// a frozen server holds up neither the window thread nor the worker's destruction for good.
#include "FolderCodec.h"
#include "FolderShopStore.h"
#include "Gate.h"
#include "PgServerFixture.h"
#include "PgShopStore.h"
#include "ShopSamples.h"
#include "ShopStoreWorker.h"

#include "Gbk.h"
#include "ProductTable.h"
#include "RecordStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <semaphore>

using namespace ShopSamples;
using namespace std::chrono_literals;

namespace {

constexpr int kWaitMs = 60000; // only a guard against a hang, never a speed figure

} // namespace

class TestShopStoreWorker : public QObject {
    Q_OBJECT

private:
    PgServerFixture server_;
    bool serverUp_ = false;
    int databases_ = 0;
    QTemporaryDir dir_;
    std::unique_ptr<RecordStore> records_;
    std::string lastConnection_; // of the newest database

    // An empty shop of the kind the test row names; the worker takes the store.
    std::unique_ptr<ShopStore> emptyStore(const QString& kind, PgSettings* pg = nullptr)
    {
        if (kind == "database") {
            if (!serverUp_)
                return nullptr;
            lastConnection_ = server_.createDatabase("worker" + std::to_string(++databases_));
            PgSettings settings{lastConnection_};
            if (pg) {
                settings.connectTimeoutSeconds = pg->connectTimeoutSeconds;
                settings.statementTimeoutMs = pg->statementTimeoutMs;
            }
            return std::make_unique<PgShopStore>(settings, "till-1");
        }
        const QString run = dir_.path() + "/shop" + QString::number(++databases_);
        if (!QDir().mkpath(run))
            return nullptr;
        const std::string path = productTablePath(run.toStdString());
        QFile file(QString::fromStdString(path));
        const std::string head = FolderCodec::TableHead(std::string(8, '\0'), 0, 1);
        if (!file.open(QIODevice::WriteOnly) || file.write(head.data(), qint64(head.size())) != qint64(head.size()))
            return nullptr;
        file.close();
        records_ = std::make_unique<RecordStore>();
        if (!records_->OpenTable(path, gbk("数据库")))
            return nullptr;
        return std::make_unique<FolderShopStore>(*records_, run.toStdString());
    }

    static void addStoreKinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("database") << QStringLiteral("database");
    }

#define STORE_OF_ROW(store)                                                   \
    QFETCH(QString, kind);                                                    \
    if (kind == "database" && !serverUp_)                                     \
        QSKIP("no PostgreSQL server for this run (postgresql-15)");           \
    auto store = emptyStore(kind);                                            \
    QVERIFY(store)

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        if (PgServerFixture::available()) {
            serverUp_ = server_.start();
            QVERIFY2(serverUp_, qPrintable(server_.error()));
        }
    }
    void cleanupTestCase()
    {
        if (serverUp_)
            server_.stop();
    }

    void resultsComeInOrderOnTheAskingThread_data() { addStoreKinds(); }
    void resultsComeInOrderOnTheAskingThread()
    {
        STORE_OF_ROW(store);
        auto worker = std::make_unique<ShopStoreWorker>(std::move(store));
        QThread* const main = QThread::currentThread();
        std::vector<int> order;
        bool allOnMain = true;
        auto arrived = [&](int step) {
            order.push_back(step);
            allOnMain = allOnMain && QThread::currentThread() == main;
        };

        Gate gate;
        bool timerFired = false, gatePassed = false, timerBeforeResults = false;
        worker->run([&gate](ShopStore&) { return gate.pass(); }, this, [&](bool passed) {
            gatePassed = passed;
            timerBeforeResults = timerFired && order.empty();
            arrived(0);
        });
        int32_t a = 0, b = 0, stockAfter = 0;
        std::vector<ProductRow> rows;
        std::vector<std::string> days;
        worker->add(product(gbk("甲商品"), "A1", 2.5, 10), this, [&](StoreResult<int32_t> r) { a = r.value; arrived(1); });
        worker->add(product(gbk("乙商品"), "B1", 4, 3), this, [&](StoreResult<int32_t> r) { b = r.value; arrived(2); });
        // The sale names the first bookmark the folder and the database both hand out.
        worker->sell(saleOf(1, 4), this, [&](StoreResult<int32_t> r) { stockAfter = r.ok() ? r.value : -1; arrived(3); });
        worker->allRows(this, [&](StoreResult<std::vector<ProductRow>> r) { rows = r.value; arrived(4); });
        worker->days(this, [&](StoreResult<std::vector<std::string>> r) { days = r.value; arrived(5); });

        // The window thread goes on with its own events while the worker is held inside a task.
        QTimer::singleShot(0, this, [&] {
            timerFired = true;
            gate.open.release();
        });
        QTRY_VERIFY_WITH_TIMEOUT(order.size() == 6, kWaitMs);

        QCOMPARE(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        QVERIFY(allOnMain);
        QVERIFY(gatePassed);
        QVERIFY(timerBeforeResults);
        QCOMPARE(a, 1);
        QVERIFY(b > a);
        QCOMPARE(stockAfter, 6);
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows.at(0).stock, 6);
        QCOMPARE(rows.at(1).name, gbk("乙商品"));
        QCOMPARE(days, std::vector<std::string>{"2016-05-01"});
    }

    void goneReceiverGetsNothing_data() { addStoreKinds(); }
    void goneReceiverGetsNothing()
    {
        STORE_OF_ROW(store);
        auto worker = std::make_unique<ShopStoreWorker>(std::move(store));
        bool goneCalled = false;

        // Gone before its operation even ran.
        Gate gate;
        worker->run([&gate](ShopStore&) { return gate.pass(); }, this, [](bool) {});
        auto* early = new QObject;
        worker->add(product(gbk("甲商品"), "A1"), early, [&](StoreResult<int32_t>) { goneCalled = true; });
        delete early;
        gate.open.release();

        // Gone after its result was already on its way back.
        auto* late = new QObject;
        std::binary_semaphore posted{0};
        worker->add(product(gbk("乙商品"), "B1"), late, [&](StoreResult<int32_t>) { goneCalled = true; });
        worker->run([&posted](ShopStore&) { posted.release(); return true; }, this, [](bool) {});
        QVERIFY(posted.try_acquire_for(30s));
        delete late;

        // The operations still ran; only their results had nowhere to go.
        std::vector<ProductRow> rows;
        bool done = false;
        worker->allRows(this, [&](StoreResult<std::vector<ProductRow>> r) { rows = r.value; done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, kWaitMs);
        QCoreApplication::processEvents();
        QVERIFY(!goneCalled);
        QCOMPARE(rows.size(), size_t(2));
    }

    void destroyingTheWorkerDropsWhatWasNotDelivered_data() { addStoreKinds(); }
    void destroyingTheWorkerDropsWhatWasNotDelivered()
    {
        STORE_OF_ROW(store);
        auto worker = std::make_unique<ShopStoreWorker>(std::move(store));
        int delivered = 0;
        for (int i = 0; i < 20; ++i)
            worker->add(product(gbk("商品") + std::to_string(i), "K" + std::to_string(i)), this,
                        [&](StoreResult<int32_t>) { ++delivered; });
        worker.reset(); // waits at most for the add running now
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 0);
    }

    // A server that stops answering: the window thread keeps running, the call ends in a
    // failure by the store's own limits, the worker works again once the server is back, and
    // destroying a worker stuck in such a call returns, having started nothing more.
    void frozenServerHoldsUpNothing()
    {
        if (!serverUp_)
            QSKIP("no PostgreSQL server for this run (postgresql-15)");
        PgSettings quick;
        quick.connectTimeoutSeconds = 2;
        quick.statementTimeoutMs = 1000;
        auto worker = std::make_unique<ShopStoreWorker>(emptyStore("database", &quick));
        const std::string frozenShop = lastConnection_;
        int32_t bookmark = 0;
        worker->add(product(gbk("甲商品"), "A1", 25, 10), this, [&](StoreResult<int32_t> r) { bookmark = r.value; });
        QTRY_VERIFY_WITH_TIMEOUT(bookmark != 0, kWaitMs);

        server_.freeze(true);
        std::optional<StoreResult<int32_t>> sold;
        bool ranMeanwhile = false;
        worker->sell(saleOf(bookmark, 1), this, [&](StoreResult<int32_t> r) { sold = r; });
        QTimer::singleShot(0, this, [&] { ranMeanwhile = !sold.has_value(); });
        QTRY_VERIFY_WITH_TIMEOUT(sold.has_value(), kWaitMs);
        server_.freeze(false);
        QVERIFY(ranMeanwhile);
        QCOMPARE(sold->status, StoreStatus::Failed);
        QVERIFY(!sold->error.empty());

        std::optional<StoreResult<std::vector<ProductRow>>> rows;
        worker->allRows(this, [&](StoreResult<std::vector<ProductRow>> r) { rows = r; });
        QTRY_VERIFY_WITH_TIMEOUT(rows.has_value(), kWaitMs);
        QVERIFY2(rows->ok(), rows->error.c_str());
        QCOMPARE(rows->value.at(0).stock, 10);

        server_.freeze(true);
        bool delivered = false;
        worker->sell(saleOf(bookmark, 1), this, [&](StoreResult<int32_t>) { delivered = true; });
        worker->add(product(gbk("乙商品"), "B1"), this, [&](StoreResult<int32_t>) { delivered = true; });
        worker.reset();
        server_.freeze(false);
        QCoreApplication::processEvents();
        QVERIFY(!delivered);

        // What was queued behind the stuck call never started.
        PgShopStore again(PgSettings{frozenShop});
        const auto after = again.allRows();
        QVERIFY2(after.ok(), after.error.c_str());
        QCOMPARE(after.value.size(), size_t(1));
        QCOMPARE(after.value.at(0).stock, 10);
    }
};

QTEST_GUILESS_MAIN(TestShopStoreWorker)
#include "tst_shopstoreworker.moc"
