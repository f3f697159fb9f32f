// One round of a kill-at-random test, again and again: start a worker, wait for its "ready",
// SIGKILL it after a random delay, collect the acknowledgements it wrote before it died, and let
// the test check what the kill left. Each worker acknowledges its n-th completed operation with
// the line "n", so the count of acknowledgements is what the test may expect to find.
// Invariant: every worker is reaped before its round is checked; the first failure ends the loop.
#pragma once

#include "ChildProcess.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

struct KillStats {
    long acknowledged = 0; // acknowledgements over all rounds
    qint64 elapsedMs = 0;  // for the rounds' report, not for any assertion
};

// prepare(round, argv) sets the round up and names the worker in argv; check(round, acks) runs
// after the kill. Both may fail with QVERIFY/QCOMPARE, which ends the loop and fails the test.
template <class Prepare, class Check>
void killAtRandom(int rounds, std::chrono::microseconds maxDelay, Prepare prepare, Check check, KillStats& stats)
{
    QRandomGenerator random(QRandomGenerator::global()->generate());
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::string> argv;
        prepare(round, argv);
        if (QTest::currentTestFailed())
            return;
        ChildProcess child(argv);
        QVERIFY(child.started());
        std::string line;
        QVERIFY(child.readLine(line));
        QCOMPARE(line, std::string("ready"));
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(int(maxDelay.count()))));
        const int status = child.kill();
        QVERIFY2(WIFSIGNALED(status), "the worker ended before it was killed");
        int acks = 0;
        while (child.readLine(line)) {
            QCOMPARE(line, std::to_string(acks));
            ++acks;
        }
        stats.acknowledged += acks;
        check(round, acks);
        if (QTest::currentTestFailed())
            return;
        stats.elapsedMs = timer.elapsed();
    }
}
