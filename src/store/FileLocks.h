// Exclusive byte-range locks of one open table, as Linux open-file-description locks
// (fcntl F_OFD_SETLK), with a hold count per range.
// Invariant: a byte is locked in the kernel by this descriptor exactly when it lies in at least
// one range of held_ (count > 0). A request covered by a held range (a nested request, or any
// request while the whole-file lock is held) only adds a hold; releasing the last hold of a
// range unlocks only the bytes that no other held range covers, because OFD locks of one owner
// merge and an unlock would otherwise drop the bytes still held.
#pragma once

#include <cstdint>
#include <vector>

class FileLocks {
public:
    static constexpr int64_t kWholeFileLength = 2147483647; // from offset 0
    static constexpr int kRetryMilliseconds = 2000;

    FileLocks() = default;
    explicit FileLocks(int fd) : fd_(fd) {}
    void setDescriptor(int fd) { fd_ = fd; }

    // 0, or −13 when another open file description holds a conflicting lock, or −28 (or
    // another store code) when the request fails for a different reason. length >= 1.
    int acquire(int64_t offset, int64_t length);
    // As acquire, but while the lock is held by another, tries again for up to 2000 ms,
    // pausing 20 to 39 ms between tries.
    int acquireWithRetry(int64_t offset, int64_t length);
    int acquireWholeFile() { return acquire(0, kWholeFileLength); }
    // Drops one hold of exactly this range; a range not held is ignored.
    void release(int64_t offset, int64_t length);
    void releaseWholeFile() { release(0, kWholeFileLength); }

    int holdCount(int64_t offset, int64_t length) const;
    bool holdsAny() const { return !held_.empty(); }
    // Number of fcntl lock/unlock calls made so far (tests check that covered requests make none).
    int64_t systemCalls() const { return systemCalls_; }

private:
    struct Held {
        int64_t offset;
        int64_t length;
        int count;
    };
    int setLock(short type, int64_t offset, int64_t length);

    int fd_ = -1;
    std::vector<Held> held_;
    int64_t systemCalls_ = 0;
};

// Holds one range for a scope. ok() tells whether it was taken; code() is the failure code.
class LockGuard {
public:
    enum class Wait { No, Retry };
    LockGuard(FileLocks& locks, int64_t offset, int64_t length, Wait wait = Wait::No)
        : locks_(locks), offset_(offset), length_(length)
    {
        code_ = wait == Wait::Retry ? locks.acquireWithRetry(offset, length) : locks.acquire(offset, length);
    }
    ~LockGuard()
    {
        if (code_ == 0)
            locks_.release(offset_, length_);
    }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;
    bool ok() const { return code_ == 0; }
    int code() const { return code_; }

private:
    FileLocks& locks_;
    int64_t offset_;
    int64_t length_;
    int code_;
};
