// OFD byte-range locks with hold counts; see FileLocks.h for the invariant.
#include "FileLocks.h"

#include "ErrorCodes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <thread>

int FileLocks::setLock(short type, int64_t offset, int64_t length)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0; // required for OFD locks
    // Only an interrupted call is retried; every attempt counts toward systemCalls.
    for (;;) {
        ++systemCalls_;
        if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0)
            return StoreError::None;
        if (errno != EINTR)
            return OsErrorCode(errno, OsCall::Lock);
    }
}

int FileLocks::acquire(int64_t offset, int64_t length)
{
    if (length < 1 || offset < 0)
        return StoreError::LockFailed;
    // An exact match only adds a hold and makes no system call.
    for (Held& h : held_) {
        if (h.offset == offset && h.length == length) {
            ++h.count;
            return StoreError::None;
        }
    }
    const int64_t end = offset + length;
    const bool covered = std::any_of(held_.begin(), held_.end(), [&](const Held& h) {
        return h.offset <= offset && end <= h.offset + h.length;
    });
    // A request inside any held range needs no kernel lock: while the whole file (0, 2147483647)
    // is held, a request for (100, 10) only records a hold.
    if (!covered) {
        // Overlaps with this descriptor's own locks merge; only other owners conflict.
        if (int code = setLock(F_WRLCK, offset, length))
            return code;
    }
    // Even a covered request gets its own entry, so a later release finds the exact range.
    held_.push_back({offset, length, 1});
    return StoreError::None;
}

int FileLocks::acquireWithRetry(int64_t offset, int64_t length)
{
    // Each thread has its own generator, seeded once, so concurrent callers draw their pauses
    // independently.
    thread_local std::minstd_rand random{std::random_device{}()};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRetryMilliseconds);
    for (;;) {
        int code = acquire(offset, length);
        // Only the two "held by another" codes are retried; any other failure or success returns
        // at once.
        if (code != StoreError::LockViolation && code != StoreError::SharingViolation)
            return code;
        const auto pause = std::chrono::milliseconds(20 + static_cast<int>(random() % 20));
        // No pause is taken that would end after the deadline, so the last try comes before the
        // 2000 ms are up.
        if (std::chrono::steady_clock::now() + pause > deadline)
            return code;
        std::this_thread::sleep_for(pause);
    }
}

void FileLocks::release(int64_t offset, int64_t length)
{
    auto it = std::find_if(held_.begin(), held_.end(),
                           [&](const Held& h) { return h.offset == offset && h.length == length; });
    if (it == held_.end())
        return;
    // While holds remain, the kernel lock stays untouched.
    if (--it->count > 0)
        return;
    held_.erase(it);

    // Unlock [offset, end) less the bytes that the remaining held ranges cover.
    std::vector<std::pair<int64_t, int64_t>> keep; // [start, end) of overlapping held ranges
    const int64_t end = offset + length;
    for (const Held& h : held_) {
        const int64_t s = std::max(offset, h.offset);
        const int64_t e = std::min(end, h.offset + h.length);
        if (s < e)
            keep.emplace_back(s, e);
    }
    // Sorting lets one pass find the gaps: releasing (0, 100) while (20, 10) and (50, 30) are held
    // keeps [20, 30) and [50, 80) and unlocks [0, 20), [30, 50) and [80, 100).
    std::sort(keep.begin(), keep.end());
    int64_t at = offset;
    for (const auto& [s, e] : keep) {
        if (s > at)
            setLock(F_UNLCK, at, s - at);
        // max keeps "at" from moving back when kept ranges overlap or nest.
        at = std::max(at, e);
    }
    if (at < end)
        setLock(F_UNLCK, at, end - at);
}

// Only an exact range is counted; a request that was covered by another range reports its own
// count.
int FileLocks::holdCount(int64_t offset, int64_t length) const
{
    for (const Held& h : held_)
        if (h.offset == offset && h.length == length)
            return h.count;
    return 0;
}
