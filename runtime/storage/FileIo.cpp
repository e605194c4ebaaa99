#include "runtime/storage/FileIo.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace rt {

int FileIo::open(const char* path, int flags, int mode) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? -errno : fd;
}

long FileIo::read(int fd, void* buf, size_t n) {
    ssize_t r;
    do {
        r = ::read(fd, buf, n);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? -errno : static_cast<long>(r);
}

long FileIo::write(int fd, const void* buf, size_t n) {
    ssize_t r;
    do {
        r = ::write(fd, buf, n);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? -errno : static_cast<long>(r);
}

int FileIo::close(int fd) {
    // close is not retried on EINTR: on Linux the descriptor is gone anyway.
    return ::close(fd) < 0 ? -errno : 0;
}

FileIo& FileIo::posix() {
    static FileIo io;
    return io;
}

}  // namespace rt
