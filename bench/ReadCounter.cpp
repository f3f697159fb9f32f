// The link wraps pread, so every read the store makes passes here; one relaxed increment
// is all it adds to a system call.
#include "ReadCounter.h"

#include <atomic>
#include <sys/types.h>

namespace {
std::atomic<int64_t> calls{0};
}

extern "C" ssize_t __real_pread(int fd, void* buffer, size_t n, off_t offset);

extern "C" ssize_t __wrap_pread(int fd, void* buffer, size_t n, off_t offset)
{
    calls.fetch_add(1, std::memory_order_relaxed);
    return __real_pread(fd, buffer, n, offset);
}

int64_t preadCalls()
{
    return calls.load(std::memory_order_relaxed);
}
