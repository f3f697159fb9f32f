// Running one blocking job (a connection test, an import, an export, a backup) away from the window
// thread. Invariants: the window thread never waits on the job itself; a result reaches its
// callback only while the receiver lives; the job owns everything it touches, so a window that
// closes meanwhile leaves nothing behind for it to use. The job's own time limits end it.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace OffThread {

// Starts job() on a thread of its own and returns at once; done(result) then runs on the
// application's thread, unless receiver was destroyed by then.
template <typename Job, typename Done>
void Run(QObject* receiver, Job job, Done done)
{
    using Result = std::invoke_result_t<Job&>;
    QPointer<QObject> guard(receiver);
    QThread* thread = QThread::create([job = std::move(job), guard, done = std::move(done)]() mutable {
        auto result = std::make_shared<Result>(job());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done = std::move(done), result]() mutable {
                if (guard)
                    done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// Runs job() on a thread of its own and returns its result. Meanwhile this thread's events
// go on (windows repaint, timers fire) but user input is held back, so nothing the job reads
// changes under it and the program does not look frozen.
template <typename Job>
std::invoke_result_t<Job&> RunWaiting(Job job)
{
    std::optional<std::invoke_result_t<Job&>> result;
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&] { result.emplace(job()); }));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    // The finished signal may already be queued; the loop sees it either way.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    return std::move(*result);
}

} // namespace OffThread
