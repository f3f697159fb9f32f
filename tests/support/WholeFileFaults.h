// Fails chosen calls of the whole-file writer with a chosen errno (or lets a write take only
// half), so each step of putting a file in place can be made to fail once.
// Invariant: installed only for the lifetime of one WholeFileFaults; afterwards the writer is
// back on the system calls.
#pragma once

#include "FileCalls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <unistd.h>
#include <utility>

enum class FileCall { Write, Fsync, Close, Rename, RenameNoReplace, Link };
constexpr int kHalfWrite = -1; // as an errno: the write takes half and reports it

class WholeFileFaults {
public:
    // Each listed call fails once, the first time it is made, with the errno given.
    explicit WholeFileFaults(std::map<FileCall, int> faults)
    {
        instance() = this;
        faults_ = std::move(faults);
    }
    ~WholeFileFaults() { instance() = nullptr; }
    WholeFileFaults(const WholeFileFaults&) = delete;
    WholeFileFaults& operator=(const WholeFileFaults&) = delete;

    bool fired() const { return faults_.empty(); }

    // Run just before the file is put in place under a free name: another copy's moment to act.
    std::function<void()> beforePlacingNew;

private:
    static WholeFileFaults*& instance()
    {
        static WholeFileFaults* current = nullptr;
        return current;
    }
    // The errno to fail with, 0 to make the real call.
    static int take(FileCall call)
    {
        auto& faults = instance()->faults_;
        const auto it = faults.find(call);
        if (it == faults.end())
            return 0;
        const int err = it->second;
        faults.erase(it);
        return err;
    }
    template <class Real> static int fail(int err, Real real)
    {
        if (err == 0)
            return real();
        errno = err;
        return -1;
    }
    static const FileCalls& table()
    {
        static const FileCalls calls{
            .close =
                [](int fd) {
                    // A failed close still releases the descriptor, as the kernel's does.
                    const int err = take(FileCall::Close);
                    const int r = ::close(fd);
                    return fail(err, [&] { return r; });
                },
            .write = [](int fd, const void* buffer, size_t n) -> ssize_t {
                const int err = take(FileCall::Write);
                if (err == kHalfWrite)
                    return ::write(fd, buffer, n / 2);
                if (err != 0) {
                    errno = err;
                    return -1;
                }
                return ::write(fd, buffer, n);
            },
            .fsync = [](int fd) { return fail(take(FileCall::Fsync), [&] { return ::fsync(fd); }); },
            .rename = [](const char* from, const char* to) {
                return fail(take(FileCall::Rename), [&] { return ::rename(from, to); });
            },
            .renameNoReplace = [](const char* from, const char* to) {
                if (instance()->beforePlacingNew)
                    std::exchange(instance()->beforePlacingNew, {})();
                return fail(take(FileCall::RenameNoReplace),
                            [&] { return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE); });
            },
            .link = [](const char* from, const char* to) {
                return fail(take(FileCall::Link), [&] { return ::link(from, to); });
            },
        };
        return calls;
    }

    std::map<FileCall, int> faults_;
    filecalls::Override override_{table()};
};
