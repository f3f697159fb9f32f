// Jobs run beside the window thread: that thread's events go on while a job waits, results
// come back on it, and a receiver gone meanwhile gets nothing. A job run on the asking thread
// would find its gate shut (the gate opens only from that thread's timer) and fail, not hang.
#include "OffThread.h"

#include "Gate.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <semaphore>

using namespace std::chrono_literals;

namespace {

constexpr int kWaitMs = 60000; // only a guard against a hang, never a speed figure

} // namespace

class TestOffThread : public QObject {
    Q_OBJECT

private slots:
    void runWaitingKeepsTheEventsGoing()
    {
        auto gate = std::make_shared<Gate>();
        QThread* jobThread = nullptr;
        QTimer::singleShot(0, [gate] { gate->open.release(); });

        const bool passed = OffThread::RunWaiting([gate, &jobThread] {
            jobThread = QThread::currentThread();
            return gate->pass();
        });

        QVERIFY(passed);
        QVERIFY(jobThread && jobThread != QThread::currentThread());
    }

    void runHandsTheResultBackOnThisThread()
    {
        auto gate = std::make_shared<Gate>();
        QObject receiver;
        bool delivered = false;
        QThread* deliveredOn = nullptr;

        OffThread::Run(&receiver, [gate] { return gate->pass() ? 42 : -1; }, [&](int result) {
            delivered = result == 42;
            deliveredOn = QThread::currentThread();
        });
        QVERIFY(!delivered); // Run returned while the job still waits
        gate->open.release();

        QTRY_VERIFY_WITH_TIMEOUT(deliveredOn, kWaitMs);
        QVERIFY(delivered);
        QCOMPARE(deliveredOn, QThread::currentThread());
    }

    void aReceiverGoneGetsNothing()
    {
        auto gate = std::make_shared<Gate>();
        auto finished = std::make_shared<std::binary_semaphore>(0);
        auto jobThread = std::make_shared<std::atomic<QThread*>>(nullptr);
        auto receiver = std::make_unique<QObject>();
        bool delivered = false;

        OffThread::Run(receiver.get(), [gate, finished, jobThread] {
            jobThread->store(QThread::currentThread());
            const bool passed = gate->pass();
            finished->release();
            return passed;
        }, [&](bool) { delivered = true; });
        receiver.reset();
        gate->open.release();
        // No events run here, so the job's thread object cannot be gone yet.
        QVERIFY(finished->try_acquire_for(30s));
        QPointer<QThread> thread(jobThread->load());
        QVERIFY(thread);
        // The thread object goes after its hand-over was posted, and so after that ran.
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), kWaitMs);

        QVERIFY(!delivered);
    }
};

QTEST_GUILESS_MAIN(TestOffThread)
#include "tst_offthread.moc"
