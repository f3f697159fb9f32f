// Fails the n-th file call of the table store or of a day-file append (EIO, ENOSPC, a half
// transfer that the caller must finish itself, or a half transfer followed by a failure), and
// logs every call it sees, so one numbering covers every file call of a sale.
// Invariant: installed only for the lifetime of one FaultScope; afterwards every call is back on
// the system calls.
#pragma once

#include "FileCalls.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace faults {

// Read to Stat: the table store's positioned calls. Open to Rename: a day-file append's.
enum class CallKind { Read, Write, Truncate, Stat, Open, StreamRead, StreamWrite, Fsync, Rename };
enum class Fault { Eio, DiskFull, Half, HalfThenEio, HalfThenEnd, HalfThenDiskFull };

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
    case Fault::HalfThenDiskFull: return "half, then ENOSPC";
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
    case CallKind::Open: return "open";
    case CallKind::StreamRead: return "read";
    case CallKind::StreamWrite: return "write";
    case CallKind::Fsync: return "fsync";
    case CallKind::Rename: return "rename";
    }
    return "?";
}

inline bool isStoreCall(CallKind k)
{
    return k == CallKind::Read || k == CallKind::Write || k == CallKind::Truncate || k == CallKind::Stat;
}

// The faults worth injecting into a call of this kind and size. A stream read never ends early
// on a regular file, so it only fails outright.
inline std::vector<Fault> faultsFor(const Call& c)
{
    std::vector<Fault> out{Fault::Eio};
    if (c.kind == CallKind::Write || c.kind == CallKind::StreamWrite)
        out.push_back(Fault::DiskFull);
    if ((c.kind == CallKind::Read || c.kind == CallKind::Write) && c.size >= 2)
        out.insert(out.end(), {Fault::Half, Fault::HalfThenEio, Fault::HalfThenEnd});
    if (c.kind == CallKind::StreamWrite && c.size >= 2)
        out.insert(out.end(), {Fault::Half, Fault::HalfThenEio, Fault::HalfThenDiskFull});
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
        if (s.fault == Fault::HalfThenEio || s.fault == Fault::HalfThenDiskFull) {
            errno = s.fault == Fault::HalfThenEio ? EIO : ENOSPC;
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
        if (n < 2) { // nothing to halve: the failure comes at once
            errno = s.fault == Fault::HalfThenDiskFull ? ENOSPC : EIO;
            return -1;
        }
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

// A call without a size: fails outright or goes through.
template <typename Real>
inline int plainCall(CallKind kind, int64_t offset, Real real)
{
    size_t n = 0;
    const ssize_t r = inject(kind, offset, n);
    return r == -2 ? real() : static_cast<int>(r);
}
inline int hookFtruncate(int fd, off_t length)
{
    return plainCall(CallKind::Truncate, length, [&] { return ::ftruncate(fd, length); });
}
inline int hookFstat(int fd, struct stat* st)
{
    return plainCall(CallKind::Stat, 0, [&] { return ::fstat(fd, st); });
}
inline int hookOpen(const char* path, int flags, mode_t mode)
{
    return plainCall(CallKind::Open, 0, [&] { return ::open(path, flags, mode); });
}
inline ssize_t hookRead(int fd, void* buffer, size_t n)
{
    const ssize_t r = inject(CallKind::StreamRead, 0, n);
    return r == -2 ? ::read(fd, buffer, n) : r;
}
inline ssize_t hookWrite(int fd, const void* data, size_t n)
{
    const ssize_t r = inject(CallKind::StreamWrite, 0, n);
    return r == -2 ? ::write(fd, data, n) : r;
}
inline int hookFsync(int fd)
{
    return plainCall(CallKind::Fsync, 0, [&] { return ::fsync(fd); });
}
inline int hookRename(const char* from, const char* to)
{
    return plainCall(CallKind::Rename, 0, [&] { return ::rename(from, to); });
}

inline const FileCalls& hooks()
{
    static const FileCalls table{.open = hookOpen, .read = hookRead, .write = hookWrite, .pread = hookPread,
                                 .pwrite = hookPwrite, .fsync = hookFsync, .ftruncate = hookFtruncate,
                                 .fstat = hookFstat, .rename = hookRename};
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
