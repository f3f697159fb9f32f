// One local event loop per call: the answer arrives as a queued call on this thread, which the
// loop runs; input events stay queued (ExcludeUserInputEvents) and reach the windows afterwards.
#include "WaitingShopStore.h"

#include <QEventLoop>

#include <optional>

WaitingShopStore::WaitingShopStore(std::unique_ptr<ShopStore> store) : worker_(std::move(store)) {}

// Members are destroyed in reverse order of declaration, so worker_ goes while receiver_, the
// object the answers are addressed to, still exists.
WaitingShopStore::~WaitingShopStore() = default;

template <typename Operation>
auto WaitingShopStore::wait(Operation operation) -> std::invoke_result_t<Operation&, ShopStore&>
{
    using Result = std::invoke_result_t<Operation&, ShopStore&>;
    // Stays empty until the answer's callback fills it, and that emptiness decides below whether
    // the loop still has to run.
    std::optional<Result> result;
    QEventLoop loop;
    // The callback reaches result and loop by reference, so both must stay alive on this frame
    // until it has run.
    worker_.run(std::move(operation), &receiver_, [&](Result r) {
        result = std::move(r);
        loop.quit();
    });
    // depth_ counts nested waits, since timers and sockets still run inside exec and may start
    // another wait; only the outermost start and end reach the observer: 0→1 tells true, 1→2 and
    // 2→1 nothing, 1→0 false.
    if (depth_++ == 0 && observer_)
        observer_(true);
    // A result already set means quit was called before exec, which would not see it and wait on,
    // so the loop is skipped.
    if (!result)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (--depth_ == 0 && observer_)
        observer_(false);
    return std::move(*result);
}

StoreResult<std::vector<ProductRow>> WaitingShopStore::allRows()
{
    return wait([](ShopStore& s) { return s.allRows(); });
}

StoreResult<ProductRow> WaitingShopStore::row(int32_t bookmark)
{
    return wait([bookmark](ShopStore& s) { return s.row(bookmark); });
}

StoreResult<std::vector<ProductRow>> WaitingShopStore::search(const std::string& key)
{
    // The argument is copied into the lambda, because the operation runs on the worker thread
    // rather than in this frame.
    return wait([key](ShopStore& s) { return s.search(key); });
}

StoreResult<int32_t> WaitingShopStore::add(const NewProduct& product)
{
    return wait([product](ShopStore& s) { return s.add(product); });
}

StoreResult<> WaitingShopStore::modify(int32_t bookmark, const ProductChange& change)
{
    return wait([bookmark, change](ShopStore& s) { return s.modify(bookmark, change); });
}

StoreResult<> WaitingShopStore::remove(int32_t bookmark)
{
    return wait([bookmark](ShopStore& s) { return s.remove(bookmark); });
}

StoreResult<int32_t> WaitingShopStore::sell(const Sale& sale)
{
    return wait([sale](ShopStore& s) { return s.sell(sale); });
}

StoreResult<std::vector<std::string>> WaitingShopStore::days()
{
    return wait([](ShopStore& s) { return s.days(); });
}

StoreResult<DayLines> WaitingShopStore::dayLines(const std::string& day)
{
    return wait([day](ShopStore& s) { return s.dayLines(day); });
}

// Like every call here, this holds back user input until the store answers, then returns its
// result unchanged.
StoreResult<> WaitingShopStore::deleteDay(const std::string& day)
{
    return wait([day](ShopStore& s) { return s.deleteDay(day); });
}
