// A shop store the windows' logic can call as if it answered at once, while every wait for the
// real store (a database across the network) runs on a worker thread. The calling thread keeps
// painting and running its timers and socket notifiers meanwhile; the user's clicks and keys are
// held back until the answer is in, then delivered in order, so nothing typed is lost and no
// second operation starts in the middle of the first. The store's own time limits end every wait.
#pragma once

#include "ShopStoreWorker.h"

#include <QObject>

#include <functional>
#include <memory>

class WaitingShopStore : public ShopStore {
public:
    explicit WaitingShopStore(std::unique_ptr<ShopStore> store);
    ~WaitingShopStore() override;

    // True while an operation is under way: a refresh asked for meanwhile must wait.
    bool waiting() const { return depth_ > 0; }
    // Told true when a wait starts and false when the last one ends (a wait cursor, say).
    void setWaitObserver(std::function<void(bool)> observer) { observer_ = std::move(observer); }

    StoreResult<std::vector<ProductRow>> allRows() override;
    StoreResult<ProductRow> row(int32_t bookmark) override;
    StoreResult<std::vector<ProductRow>> search(const std::string& key) override;
    StoreResult<int32_t> add(const NewProduct& product) override;
    StoreResult<> modify(int32_t bookmark, const ProductChange& change) override;
    StoreResult<> remove(int32_t bookmark) override;
    StoreResult<int32_t> sell(const Sale& sale) override;
    StoreResult<std::vector<std::string>> days() override;
    StoreResult<DayLines> dayLines(const std::string& day) override;
    StoreResult<> deleteDay(const std::string& day) override;

private:
    template <typename Operation>
    auto wait(Operation operation) -> std::invoke_result_t<Operation&, ShopStore&>;

    QObject receiver_;
    ShopStoreWorker worker_;
    int depth_ = 0;
    std::function<void(bool)> observer_;
};
