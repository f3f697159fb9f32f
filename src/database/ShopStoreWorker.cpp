// The worker thread and its queue: Qt's queued calls to one object keep the order they were
// posted in; a flag set before the thread is stopped keeps queued tasks from starting.
#include "ShopStoreWorker.h"

#include <QThread>

ShopStoreWorker::ShopStoreWorker(std::unique_ptr<ShopStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)), stopping_(std::make_shared<std::atomic<bool>>(false))
{
    Q_ASSERT(store_);
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("shopStoreWorker"));
    context_ = new QObject;
    context_->moveToThread(thread_);
    QObject::connect(thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_->start();
}

ShopStoreWorker::~ShopStoreWorker()
{
    stopping_->store(true);
    thread_->quit();
    thread_->wait(); // the running operation only: the flag stops the rest
    delete thread_;  // context_ went with the thread's last deferred deletions
    store_.reset();
}

void ShopStoreWorker::post(std::function<void(ShopStore&)> task)
{
    ShopStore* store = store_.get();
    QMetaObject::invokeMethod(
        context_,
        [task = std::move(task), store, stopping = stopping_] {
            if (!stopping->load())
                task(*store);
        },
        Qt::QueuedConnection);
}

void ShopStoreWorker::deliver(std::function<void()> handOver)
{
    // Called on the worker thread while this object still lives: the destructor waits for the
    // thread. A call still queued when this object goes is dropped with it.
    QMetaObject::invokeMethod(this, std::move(handOver), Qt::QueuedConnection);
}
