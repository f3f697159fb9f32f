// Fails the n-th file call of the table store (EIO, ENOSPC, a half transfer that the store must
// finish itself, or a half transfer followed by a failure), and logs every call it sees.
// Invariant: installed only for the lifetime of one FaultScope; afterwards the store is back on
// the system calls.
#pragma once

#include "FileCalls.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace faults {

enum class CallKind { Read, Write, Truncate, Stat };
enum class Fault { Eio, DiskFull, Half, HalfThenEio, HalfThenEnd };

struct Call {
    CallKind kind;
    int64_t offset = 0;
    size_t size = 0;
};

inline const char* name(Fault f)
{
    switch (f) {
    case Fault::Eio: return "EIO";
    case Fault::DiskFull: return "ENOSPC";
    case Fault::Half: return "half, then the rest";
    case Fault::HalfThenEio: return "half, then EIO";
    case Fault::HalfThenEnd: return "half, then nothing";
    }
    return "?";
}

inline const char* name(CallKind k)
{
    switch (k) {
    case CallKind::Read: return "pread";
    case CallKind::Write: return "pwrite";
    case CallKind::Truncate: return "ftruncate";
    case CallKind::Stat: return "fstat";
    }
    return "?";
}

// The faults worth injecting into a call of this kind and size.
inline std::vector<Fault> faultsFor(const Call& c)
{
    std::vector<Fault> out{Fault::Eio};
    if (c.kind == CallKind::Write)
        out.push_back(Fault::DiskFull);
    if ((c.kind == CallKind::Read || c.kind == CallKind::Write) && c.size >= 2)
        out.insert(out.end(), {Fault::Half, Fault::HalfThenEio, Fault::HalfThenEnd});
    return out;
}

struct State {
    std::vector<Call> log;
    int target = 0; // 1-based index into the calls; 0 fails none
    Fault fault = Fault::Eio;
    bool continuationPending = false; // the call after a half transfer
    bool fired = false;
};

inline State& state()
{
    static State s;
    return s;
}

// What the faulted call does instead; -2 means "do the real call with `n`".
inline ssize_t inject(CallKind kind, int64_t offset, size_t& n)
{
    State& s = state();
    s.log.push_back({kind, offset, n});
    if (s.continuationPending) {
        s.continuationPending = false;
        if (s.fault == Fault::HalfThenEio) {
            errno = EIO;
            return -1;
        }
        if (s.fault == Fault::HalfThenEnd)
            return 0;
        return -2;
    }
    if (static_cast<int>(s.log.size()) != s.target)
        return -2;
    s.fired = true;
    switch (s.fault) {
    case Fault::Eio:
        errno = EIO;
        return -1;
    case Fault::DiskFull:
        errno = ENOSPC;
        return -1;
    default:
        n /= 2;
        s.continuationPending = s.fault != Fault::Half;
        return -2;
    }
}

inline ssize_t hookPread(int fd, void* buffer, size_t n, off_t offset)
{
    const ssize_t r = inject(CallKind::Read, offset, n);
    return r == -2 ? ::pread(fd, buffer, n, offset) : r;
}
inline ssize_t hookPwrite(int fd, const void* buffer, size_t n, off_t offset)
{
    const ssize_t r = inject(CallKind::Write, offset, n);
    return r == -2 ? ::pwrite(fd, buffer, n, offset) : r;
}
inline int hookFtruncate(int fd, off_t length)
{
    size_t n = 0;
    const ssize_t r = inject(CallKind::Truncate, length, n);
    return r == -2 ? ::ftruncate(fd, length) : static_cast<int>(r);
}
inline int hookFstat(int fd, struct stat* st)
{
    size_t n = 0;
    const ssize_t r = inject(CallKind::Stat, 0, n);
    return r == -2 ? ::fstat(fd, st) : static_cast<int>(r);
}

inline const FileCalls& hooks()
{
    static const FileCalls table{.pread = hookPread, .pwrite = hookPwrite, .ftruncate = hookFtruncate,
                                 .fstat = hookFstat};
    return table;
}

// Counts (target 0) or fails call `target` while it lives.
class FaultScope {
public:
    explicit FaultScope(int target = 0, Fault fault = Fault::Eio)
    {
        state() = State();
        state().target = target;
        state().fault = fault;
    }
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;

    const std::vector<Call>& calls() const { return state().log; }
    bool fired() const { return state().fired; }

private:
    filecalls::Override override_{hooks()};
};

} // namespace faults
