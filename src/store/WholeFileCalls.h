// The file calls that put a whole file in place, replaceable as a whole so a test can fail one.
// Invariant: while no table is installed every call goes straight to the system. Nothing but
// tests installs a table.
#pragma once

#include <sys/types.h>

struct WholeFileCalls {
    ssize_t (*write)(int fd, const void* buffer, size_t n);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);          // replaces the target
    int (*renameNoReplace)(const char* from, const char* to); // fails with EEXIST
    int (*link)(const char* from, const char* to);            // when the above is not supported
};

namespace wholefileio {

extern const WholeFileCalls* installed;

// Tests only; pass nullptr to go back to the system calls. Not thread-safe.
inline void install(const WholeFileCalls* calls) { installed = calls; }

ssize_t write(int fd, const void* buffer, size_t n);
int fsync(int fd);
int close(int fd);
int rename(const char* from, const char* to);
int renameNoReplace(const char* from, const char* to);
int link(const char* from, const char* to);

} // namespace wholefileio
