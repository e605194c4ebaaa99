#pragma once
#include <cstddef>

namespace rt {

// The operating-system calls under the private files. Tests put a FileIo of
// their own in place (PrivateFiles::setIo) to make a write fail with ENOSPC
// or a close fail with EIO. Each call answers its result, or -errno.
class FileIo {
public:
    virtual ~FileIo() = default;
    virtual int open(const char* path, int flags, int mode);
    virtual long read(int fd, void* buf, size_t n);
    virtual long write(int fd, const void* buf, size_t n);
    virtual int close(int fd);

    static FileIo& posix();
};

}  // namespace rt
