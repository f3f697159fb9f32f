// The file calls our data files go through, replaceable as a table so a test can fail the n-th
// call or every call of a kind. Invariant: with no table installed, or a null entry in it, a call
// goes straight to the system; the cost is one load of a global pointer per call. Nothing but
// tests installs a table.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// Fill in only the calls a test replaces; the rest stay null and reach the system.
struct FileCalls {
    int (*open)(const char* path, int flags, mode_t mode) = nullptr;
    int (*close)(int fd) = nullptr;
    ssize_t (*read)(int fd, void* buffer, size_t n) = nullptr;
    ssize_t (*write)(int fd, const void* data, size_t n) = nullptr;
    ssize_t (*pread)(int fd, void* buffer, size_t n, off_t offset) = nullptr;
    ssize_t (*pwrite)(int fd, const void* data, size_t n, off_t offset) = nullptr;
    int (*fsync)(int fd) = nullptr;
    int (*ftruncate)(int fd, off_t length) = nullptr;
    int (*fstat)(int fd, struct stat* st) = nullptr;
    int (*rename)(const char* from, const char* to) = nullptr;           // replaces the target
    int (*renameNoReplace)(const char* from, const char* to) = nullptr;  // fails with EEXIST
    int (*link)(const char* from, const char* to) = nullptr;
    int (*unlink)(const char* path) = nullptr;
};

namespace filecalls {

extern const FileCalls* installed;

// Installs a table for its lifetime and puts back whatever was installed before. Tests only. The
// pointer itself is not guarded: install before starting any thread that makes the calls, and
// let the override end only after those threads have joined.
class Override {
public:
    explicit Override(const FileCalls& calls) : previous_(installed) { installed = &calls; }
    ~Override() { installed = previous_; }
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

private:
    const FileCalls* previous_;
};

inline int open(const char* path, int flags, mode_t mode = 0)
{
    return installed && installed->open ? installed->open(path, flags, mode) : ::open(path, flags, mode);
}
inline int close(int fd)
{
    return installed && installed->close ? installed->close(fd) : ::close(fd);
}
inline ssize_t read(int fd, void* buffer, size_t n)
{
    return installed && installed->read ? installed->read(fd, buffer, n) : ::read(fd, buffer, n);
}
inline ssize_t write(int fd, const void* data, size_t n)
{
    return installed && installed->write ? installed->write(fd, data, n) : ::write(fd, data, n);
}
inline ssize_t pread(int fd, void* buffer, size_t n, off_t offset)
{
    return installed && installed->pread ? installed->pread(fd, buffer, n, offset) : ::pread(fd, buffer, n, offset);
}
inline ssize_t pwrite(int fd, const void* data, size_t n, off_t offset)
{
    return installed && installed->pwrite ? installed->pwrite(fd, data, n, offset) : ::pwrite(fd, data, n, offset);
}
inline int fsync(int fd)
{
    return installed && installed->fsync ? installed->fsync(fd) : ::fsync(fd);
}
inline int ftruncate(int fd, off_t length)
{
    return installed && installed->ftruncate ? installed->ftruncate(fd, length) : ::ftruncate(fd, length);
}
inline int fstat(int fd, struct stat* st)
{
    return installed && installed->fstat ? installed->fstat(fd, st) : ::fstat(fd, st);
}
inline int rename(const char* from, const char* to)
{
    return installed && installed->rename ? installed->rename(from, to) : ::rename(from, to);
}
inline int renameNoReplace(const char* from, const char* to)
{
    return installed && installed->renameNoReplace ? installed->renameNoReplace(from, to)
                                                   : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
inline int link(const char* from, const char* to)
{
    return installed && installed->link ? installed->link(from, to) : ::link(from, to);
}
inline int unlink(const char* path)
{
    return installed && installed->unlink ? installed->unlink(path) : ::unlink(path);
}

} // namespace filecalls
