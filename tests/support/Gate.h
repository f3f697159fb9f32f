// Holds a worker thread inside a task until the test lets it go. A task run on the asking thread
// instead would find the gate shut and give up after a while, so the test fails rather than hangs.
#pragma once

#include <chrono>
#include <semaphore>

struct Gate {
    std::binary_semaphore open{0};
    bool pass() { return open.try_acquire_for(std::chrono::seconds(30)); }
};
