// The store the windows call as if it answered at once: while it waits for a real server, the
// calling thread keeps running its timers (so windows paint and notices arrive), others see that
// it is waiting, and the answer is the server's own, whatever happened meanwhile.
#include "PgServerFixture.h"
#include "PgShopStore.h"
#include "WaitingShopStore.h"

#include "Gbk.h"

#include <QTest>
#include <QTimer>

class TestWaitingShopStore : public QObject {
    Q_OBJECT

private:
    PgServerFixture server_;
    bool serverUp_ = false;

private slots:
    void initTestCase()
    {
        if (!PgServerFixture::available())
            QSKIP("no PostgreSQL server for this run (postgresql-15)");
        serverUp_ = server_.start();
        QVERIFY2(serverUp_, qPrintable(server_.error()));
    }
    void cleanupTestCase()
    {
        if (serverUp_)
            server_.stop();
    }

    void timersRunWhileTheServerIsSlow()
    {
        const std::string connection = server_.createDatabase("waiting");
        WaitingShopStore store(std::make_unique<PgShopStore>(PgSettings{connection}, "till"));
        QStringList observed;
        store.setWaitObserver([&](bool waiting) { observed << (waiting ? "wait" : "done"); });
        const auto added = store.add(NewProduct{gbk("甲商品"), "A1", 2.5, gbk("个"), 10, ""});
        QVERIFY2(added.ok(), added.error.c_str());

        // The server stops answering; a timer on this thread thaws it, which it can only do
        // if the wait leaves this thread's timers running.
        server_.freeze(true);
        int ticks = 0;
        bool seenWaiting = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            seenWaiting = seenWaiting || store.waiting();
            if (++ticks == 20)
                server_.freeze(false);
        });
        tick.start(10);
        const auto rows = store.allRows();
        tick.stop();
        server_.freeze(false);
        QVERIFY2(rows.ok(), rows.error.c_str());
        QCOMPARE(rows.value.size(), size_t(1));
        QCOMPARE(rows.value[0].bookmark, added.value);
        QVERIFY(ticks >= 20);
        QVERIFY(seenWaiting);
        QVERIFY(!store.waiting());
        QCOMPARE(observed, (QStringList{"wait", "done", "wait", "done"}));
    }

    // A wait started from inside another (a timer that fires meanwhile asks too) ends with its
    // own answer, and the outer wait still gets its own.
    void aWaitInsideAWait()
    {
        const std::string connection = server_.createDatabase("nested");
        WaitingShopStore store(std::make_unique<PgShopStore>(PgSettings{connection}, "till"));
        QVERIFY(store.add(NewProduct{gbk("甲商品"), "A1", 2.5, gbk("个"), 10, ""}).ok());
        std::optional<StoreResult<std::vector<std::string>>> inner;
        QTimer::singleShot(0, [&] { inner = store.days(); });
        server_.freeze(true);
        QTimer::singleShot(100, [&] { server_.freeze(false); });
        const auto outer = store.allRows();
        QVERIFY2(outer.ok(), outer.error.c_str());
        QCOMPARE(outer.value.size(), size_t(1));
        QTRY_VERIFY(inner.has_value());
        QVERIFY(inner->ok());
        QVERIFY(inner->value.empty());
    }
};

QTEST_GUILESS_MAIN(TestWaitingShopStore)
#include "tst_waitingshopstore.moc"
