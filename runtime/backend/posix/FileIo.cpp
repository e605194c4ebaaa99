// The private files' system calls on POSIX, for the desktop and for the
// browser build (whose C library gives the same calls over its own file
// system).
#include "runtime/storage/FileIo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace rt {

namespace {

int flagsOf(FileIo::Open how) {
    switch (how) {
        case FileIo::Open::Read:
            // Non-blocking, so that a FIFO at the name cannot hold the caller
            // up waiting for a writer.
            return O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
        case FileIo::Open::CreateNew:
            return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
        case FileIo::Open::Replace:
            break;
    }
    return O_WRONLY | O_CREAT | O_TRUNC;
}

}  // namespace

int FileIo::open(const char* path, Open how) {
    int fd;
    do {
        fd = ::open(path, flagsOf(how) | O_CLOEXEC, 0644);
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

int FileIo::fsyncDir(const char* path) {
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -errno;
    int r = fsync(fd);
    ::close(fd);
    return r;
}

std::optional<FileIo::Facts> FileIo::facts(const char* path, bool followLinks) {
    struct stat st;
    if ((followLinks ? ::stat(path, &st) : ::lstat(path, &st)) != 0) return std::nullopt;
    Facts f;
    f.regular = S_ISREG(st.st_mode);
    f.size = static_cast<uint64_t>(st.st_size);
    f.mtimeMs = static_cast<double>(st.st_mtim.tv_sec) * 1000.0 + static_cast<double>(st.st_mtim.tv_nsec / 1000000);
    return f;
}

std::optional<double> FileIo::freeSpace(const char* dir) {
    struct statvfs vfs;
    if (::statvfs(dir, &vfs) != 0) return std::nullopt;
    return static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
}

int FileIo::lockFile(const char* path) {
    // Non-blocking: a FIFO put at the name cannot hold the start.
    int fd = ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return -errno;
    if (!regular(fd)) {
        ::close(fd);
        return -EINVAL;
    }
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        int err = errno;
        ::close(fd);
        return -err;
    }
    return fd;
}

}  // namespace rt
