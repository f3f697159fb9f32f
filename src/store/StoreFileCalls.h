// The file calls the table store makes, replaceable as a whole so a test can fail the n-th one.
// Invariant: while no table is installed every call goes straight to the system; the only cost
// is one load of a global pointer per call. Nothing but tests installs a table.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

struct StoreFileCalls {
    ssize_t (*pread)(int fd, void* buffer, size_t n, off_t offset);
    ssize_t (*pwrite)(int fd, const void* buffer, size_t n, off_t offset);
    int (*ftruncate)(int fd, off_t length);
    int (*fstat)(int fd, struct stat* st);
};

namespace storeio {

extern const StoreFileCalls* installed;

// Tests only; pass nullptr to go back to the system calls. Not thread-safe: the store is
// called from one thread.
inline void install(const StoreFileCalls* calls) { installed = calls; }

inline ssize_t pread(int fd, void* buffer, size_t n, off_t offset)
{
    return installed ? installed->pread(fd, buffer, n, offset) : ::pread(fd, buffer, n, offset);
}
inline ssize_t pwrite(int fd, const void* buffer, size_t n, off_t offset)
{
    return installed ? installed->pwrite(fd, buffer, n, offset) : ::pwrite(fd, buffer, n, offset);
}
inline int ftruncate(int fd, off_t length)
{
    return installed ? installed->ftruncate(fd, length) : ::ftruncate(fd, length);
}
inline int fstat(int fd, struct stat* st)
{
    return installed ? installed->fstat(fd, st) : ::fstat(fd, st);
}

} // namespace storeio
