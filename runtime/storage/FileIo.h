#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

namespace rt {

// The operating system's file calls under the private files. Their POSIX
// implementation is the platform's own (runtime/backend/posix), for both
// builds; each PrivateFiles keeps one of its own. Tests put a FileIo of
// their own in place (PrivateFiles::setIo) to make a write fail with ENOSPC,
// a close fail with EIO, or to record what reached the disk and when it was
// made durable. Each call answers its result, or -errno.
class FileIo {
public:
    enum class Open {
        Read,       // an existing file: a link is not followed, a FIFO not waited on
        CreateNew,  // a new file to write: refused when anything stands at the name, a link too
        Replace,    // a file to write, created or emptied
    };
    // What stands at a name.
    struct Facts {
        bool regular = false;  // a regular file (not a folder, a FIFO, a device, or a link when not followed)
        uint64_t size = 0;
        double mtimeMs = 0;  // modification time, ms since 1970
    };

    virtual ~FileIo() = default;
    virtual int open(const char* path, Open how);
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
    // What stands at the path, following a link or not; nothing when nothing does.
    virtual std::optional<Facts> facts(const char* path, bool followLinks);
    // Free bytes for the application on the volume of the folder.
    virtual std::optional<double> freeSpace(const char* dir);
    // Opens, creating it, the regular file at the path and takes an
    // exclusive advisory lock on it without waiting: the descriptor, which
    // holds the lock until it is closed (the kernel lets it go when the
    // process ends), or -EWOULDBLOCK when another process holds it.
    virtual int lockFile(const char* path);
};

}  // namespace rt
