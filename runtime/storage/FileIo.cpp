/*
 * Turns POSIX file calls into functions whose failures come back as -errno in the result, so that
 * a caller does not depend on errno surviving later calls; regular() just answers false. Opening,
 * reading, writing and syncing are repeated when a signal interrupts them.
 */
#include "runtime/storage/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace rt {

int FileIo::open(const char* path, int flags, int mode) {
    int fd;
    do {
        // O_CLOEXEC keeps the descriptor from leaking into a program started by exec.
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

// May write fewer bytes than asked, as write(2) does: FileStream::writeBytes loops over the rest.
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

int FileIo::fsync(int fd) {
    int r;
    do {
        r = ::fsync(fd);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? -errno : 0;
}

int64_t FileIo::size(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return -errno;
    return static_cast<int64_t>(st.st_size);
}

bool FileIo::regular(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

int FileIo::rename(const char* from, const char* to) {
    return ::rename(from, to) < 0 ? -errno : 0;
}

int FileIo::unlink(const char* path) {
    return ::unlink(path) < 0 ? -errno : 0;
}

// A folder has to be opened to be synced, and read-only is enough. The sync's result is the
// answer; that of the close is dropped.
int FileIo::fsyncDir(const char* path) {
    int fd = open(path, O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return fd;
    int r = fsync(fd);
    ::close(fd);
    return r;
}

FileIo& FileIo::posix() {
    static FileIo io;
    return io;
}

}  // namespace rt
