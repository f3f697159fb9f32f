// orvanto_lockholder <file> <offset> <length> <milliseconds> [<marker>]
// Another process for the lock tests: takes an exclusive open-file-description lock on the
// range, prints "locked", holds it for the given time, creates <marker> (so a test can tell
// that the release has begun) and only then lets the lock go, by exiting.
// Exit codes: 0 done, 1 bad arguments, 2 open failed, 3 lock refused.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s <file> <offset> <length> <milliseconds> [<marker>]\n", argv[0]);
        return 1;
    }
    const int fd = ::open(argv[1], O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "open: %s\n", std::strerror(errno));
        return 2;
    }
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = std::atoll(argv[2]);
    fl.l_len = std::atoll(argv[3]);
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        std::printf("refused %s\n", std::strerror(errno));
        return 3;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    const long ms = std::atol(argv[4]);
    struct timespec pause { ms / 1000, (ms % 1000) * 1000000L };
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    if (argc == 6) {
        const int marker = ::open(argv[5], O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (marker >= 0)
            ::close(marker);
    }
    std::printf("unlocking\n");
    std::fflush(stdout);
    return 0; // exiting closes the descriptor, which releases the lock
}
