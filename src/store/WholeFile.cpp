// The temporary file is created beside the target, on the same file system, so the final rename or
// link is one step; it is fsynced first, so the name never points at a file the disk did not take.
#include "WholeFile.h"

#include "FileCalls.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name no other writer uses: this process, a counter, and a retry on the rare clash.
int createTemporary(const std::string& path, std::string& tempPath)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

int writeAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = filecalls::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC; // a regular file that takes nothing has no room left
        done += static_cast<size_t>(n);
    }
    return 0;
}

int placeNew(const std::string& tempPath, const std::string& path)
{
    if (filecalls::renameNoReplace(tempPath.c_str(), path.c_str()) == 0)
        return 0;
    const int err = errno;
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP)
        return err;
    // File systems without the no-replace rename mostly still refuse a link onto an existing name.
    if (filecalls::link(tempPath.c_str(), path.c_str()) != 0)
        return errno;
    ::unlink(tempPath.c_str());
    return 0;
}

// So the new name itself survives a power cut; the file is whole either way.
void syncDirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

int WriteWholeFile(const std::string& givenPath, std::string_view bytes, Placing placing)
{
    // Replacing through a symbolic link replaces the file it points to; the link stays.
    std::string path = givenPath;
    struct stat entry;
    if (placing == Placing::Replace && ::lstat(givenPath.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        if (char* real = ::realpath(givenPath.c_str(), nullptr)) {
            path = real;
            ::free(real);
        }
    }
    std::string tempPath;
    const int fd = createTemporary(path, tempPath);
    if (fd < 0)
        return errno;
    // A replaced file keeps its permissions, as an edit in place would.
    struct stat earlier;
    if (placing == Placing::Replace && ::stat(path.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode))
        ::fchmod(fd, earlier.st_mode & 07777);

    int err = writeAll(fd, bytes);
    if (err == 0 && filecalls::fsync(fd) != 0)
        err = errno;
    // A failed close can report a write the disk refused late; the file is not trusted then.
    if (filecalls::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0) {
        if (placing == Placing::Replace)
            err = filecalls::rename(tempPath.c_str(), path.c_str()) == 0 ? 0 : errno;
        else
            err = placeNew(tempPath, path);
    }
    if (err != 0) {
        ::unlink(tempPath.c_str());
        return err;
    }
    syncDirectoryOf(path);
    return 0;
}
