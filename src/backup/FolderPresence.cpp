// Marks are F_OFD_SETLK read locks on byte 0 of the directory: read locks never conflict with each
// other, and F_OFD_GETLK for a write lock reports any mark held through another open of it.
#include "FolderPresence.h"

#include "SalesDayFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool lockByte(int fd, int command, struct flock& lock)
{
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    lock.l_pid = 0;
    int r;
    while ((r = ::fcntl(fd, command, &lock)) != 0 && errno == EINTR) {
    }
    return r == 0;
}

} // namespace

FolderPresence::FolderPresence(const std::string& folder)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (fd_ < 0)
        return;
    struct flock lock{};
    lock.l_type = F_RDLCK;
    marked_ = lockByte(fd_, F_OFD_SETLK, lock);
    // A restore that ran its check before our mark finishes before we go on.
    WhileDayFilesLocked(folder, [] {});
}

FolderPresence::~FolderPresence()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderPresence::othersPresent() const
{
    if (fd_ < 0)
        return false;
    struct flock lock{};
    lock.l_type = F_WRLCK;
    // A test that cannot be made counts as someone there: a restore must not guess.
    if (!lockByte(fd_, F_OFD_GETLK, lock))
        return true;
    return lock.l_type != F_UNLCK;
}
