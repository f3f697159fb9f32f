// Runs a shop store's operations on one thread of its own, one at a time in the order asked,
// and hands each result back on the thread that asked, so no database wait ever runs there.
// Invariants: the store is used only by the worker thread from construction on; a result goes
// to its callback only while its receiver lives (a receiver destroyed first gets nothing);
// destroying the worker drops the operations not yet started and waits only for the one
// running, which the store's own time limits end (PgSession's connect and statement limits).
#pragma once

#include "ShopStore.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QThread;

class ShopStoreWorker : public QObject {
public:
    // The store, and whatever it refers to (the folder store's RecordStore), must outlive the
    // worker and be left to it. Construct and use the worker on the thread results go back to.
    explicit ShopStoreWorker(std::unique_ptr<ShopStore> store, QObject* parent = nullptr);
    ~ShopStoreWorker() override;
    ShopStoreWorker(const ShopStoreWorker&) = delete;
    ShopStoreWorker& operator=(const ShopStoreWorker&) = delete;

    // Queues operation(store) on the worker thread; its result then goes to done(result) on this
    // object's thread, unless receiver (living on this object's thread) was destroyed meanwhile.
    template <typename Operation, typename Done>
    void run(Operation operation, QObject* receiver, Done done)
    {
        using Result = std::invoke_result_t<Operation&, ShopStore&>;
        QPointer<QObject> guard(receiver);
        post([this, operation = std::move(operation), guard, done = std::move(done)](ShopStore& store) mutable {
            auto result = std::make_shared<Result>(operation(store));
            deliver([guard, done = std::move(done), result]() mutable {
                if (guard)
                    done(std::move(*result));
            });
        });
    }

    // The whole operations, each as ShopStore's.
    template <typename Done> void allRows(QObject* r, Done d) { run([](ShopStore& s) { return s.allRows(); }, r, std::move(d)); }
    template <typename Done> void row(int32_t bookmark, QObject* r, Done d)
    {
        run([bookmark](ShopStore& s) { return s.row(bookmark); }, r, std::move(d));
    }
    template <typename Done> void search(std::string key, QObject* r, Done d)
    {
        run([key = std::move(key)](ShopStore& s) { return s.search(key); }, r, std::move(d));
    }
    template <typename Done> void add(NewProduct p, QObject* r, Done d)
    {
        run([p = std::move(p)](ShopStore& s) { return s.add(p); }, r, std::move(d));
    }
    template <typename Done> void modify(int32_t bookmark, ProductChange c, QObject* r, Done d)
    {
        run([bookmark, c = std::move(c)](ShopStore& s) { return s.modify(bookmark, c); }, r, std::move(d));
    }
    template <typename Done> void remove(int32_t bookmark, QObject* r, Done d)
    {
        run([bookmark](ShopStore& s) { return s.remove(bookmark); }, r, std::move(d));
    }
    template <typename Done> void sell(Sale sale, QObject* r, Done d)
    {
        run([sale = std::move(sale)](ShopStore& s) { return s.sell(sale); }, r, std::move(d));
    }
    template <typename Done> void days(QObject* r, Done d) { run([](ShopStore& s) { return s.days(); }, r, std::move(d)); }
    template <typename Done> void dayLines(std::string day, QObject* r, Done d)
    {
        run([day = std::move(day)](ShopStore& s) { return s.dayLines(day); }, r, std::move(d));
    }
    template <typename Done> void deleteDay(std::string day, QObject* r, Done d)
    {
        run([day = std::move(day)](ShopStore& s) { return s.deleteDay(day); }, r, std::move(d));
    }

private:
    // Runs task on the worker thread after those posted before it, unless the worker is going.
    void post(std::function<void(ShopStore&)> task);
    // Runs handOver on this object's thread; dropped when the worker is gone by then.
    void deliver(std::function<void()> handOver);

    std::unique_ptr<ShopStore> store_;
    QThread* thread_ = nullptr;
    QObject* context_ = nullptr; // lives on the worker thread; tasks are queued to it
    std::shared_ptr<std::atomic<bool>> stopping_;
};
