// A real, tiny file system for full-disk tests: a 2 MB tmpfs mounted over a temporary folder,
// which fill() leaves with 0 bytes free. Needs the right to mount (root); valid() says whether it
// got it. Invariant: unmounted when the object goes, whatever the test left in it.
#pragma once

#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

class SmallTmpfs {
public:
    SmallTmpfs()
    {
        mounted_ = dir_.isValid()
            && ::mount("tmpfs", dir_.path().toLocal8Bit().constData(), "tmpfs", 0, "size=2m") == 0;
    }
    ~SmallTmpfs()
    {
        if (mounted_)
            ::umount2(dir_.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool valid() const { return mounted_; }
    QString path() const { return dir_.path(); }
    std::string filler() const { return (dir_.path() + QStringLiteral("/.filler")).toStdString(); }

    // Writes until the file system takes no more byte; true when it is really full.
    bool fill() const
    {
        const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        std::vector<char> block(4096, 'x');
        bool full = false;
        for (size_t size = block.size(); size > 0;) {
            if (::write(fd, block.data(), size) < 0) {
                if (errno != ENOSPC)
                    break;
                size /= 2; // down to the last byte
                full = size == 0;
            }
        }
        ::close(fd);
        return full;
    }
    void release() const { ::unlink(filler().c_str()); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};
