#pragma once
#include <cstddef>
#include <cstdint>

namespace rt {

// The operating-system calls under the private files. Tests put a FileIo of
// their own in place (PrivateFiles::setIo) to make a write fail with ENOSPC,
// a close fail with EIO, or to record what reached the disk and when it was
// made durable. Each call answers its result, or -errno.
class FileIo {
public:
    virtual ~FileIo() = default;
    virtual int open(const char* path, int flags, int mode);
    virtual long read(int fd, void* buf, size_t n);
    virtual long write(int fd, const void* buf, size_t n);
    virtual int close(int fd);
    // Makes the file's data durable.
    virtual int fsync(int fd);
    // The file's size in bytes, or -errno.
    virtual int64_t size(int fd);
    // Whether the descriptor is a regular file (not a FIFO, a folder, a device).
    virtual bool regular(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
    // Makes the folder's entries (creations, renames, deletions) durable.
    virtual int fsyncDir(const char* path);

    static FileIo& posix();
};

}  // namespace rt
