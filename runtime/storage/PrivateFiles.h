#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/storage/FileIo.h"

namespace rt {

// The application's private storage folder: $XDG_DATA_HOME/urno (by default
// ~/.local/share/urno), or the folder the scenario runner is given (--data).
// Files are named by a bare name inside it; a name that could leave the
// folder (a separator, "..", NUL, empty) is refused by every operation.
//
// The runtime owns one (Runtime::files()) and hands it to whatever reads or
// writes the player's files: the file streams, the shared-object store, the
// settings file, the save tool.
class PrivateFiles {
public:
    PrivateFiles() = default;
    ~PrivateFiles();
    PrivateFiles(const PrivateFiles&) = delete;
    PrivateFiles& operator=(const PrivateFiles&) = delete;

    // Use `dir` from now on (created when first written to).
    void setFolder(std::filesystem::path dir);
    std::filesystem::path folder();
    static bool validName(std::string_view name);
    // The file's path, or nothing for a refused name.
    std::optional<std::filesystem::path> pathOf(std::string_view name);
    // Creates the folder if it is missing; false when it cannot be made.
    bool ensureFolder();

    bool exists(std::string_view name);
    // Milliseconds since 1970.
    std::optional<double> modificationTime(std::string_view name);
    std::optional<uint64_t> size(std::string_view name);
    // Free bytes for the application on the folder's volume.
    std::optional<double> freeSpace();
    // False when the file could not be deleted (a missing file counts as deleted).
    bool remove(std::string_view name);

    // The folder lock: one process at a time plays on a folder. An advisory
    // lock on kLockName in the folder, held until the process ends (the
    // kernel releases it then, so a crash leaves no stale lock). Held: this
    // process has it (also when it already had it); Busy: another process
    // holds it; Failed: no lock can be taken (the folder cannot be made,
    // the lock file cannot be made or locked), and `why` (when given) says
    // why. Anything but a regular file at kLockName (a folder, a link, a
    // FIFO) is damage: it is moved aside as kLockName + ".corrupt" and the
    // lock taken on a fresh file.
    enum class Lock { Held, Busy, Failed };
    static constexpr const char* kLockName = "urno.lock";
    Lock lockFolder(std::string* why = nullptr);
    // Gives the lock up (tests; a change of folder gives it up too; so does
    // the end of this object).
    void unlockFolder();

    // The system calls used for reading and writing: the platform's own
    // unless replaced (tests); nullptr puts the platform's back. The caller
    // keeps a replacement alive while it is in use.
    void setIo(FileIo* io);
    FileIo& io();

    // Whether a commit makes its file durable (fsync of the file and the
    // folder): true unless a benchmark weighs the cost.
    void setSync(bool sync);
    bool sync();

private:
    // What stands at the name (a link followed); nothing for a refused name.
    std::optional<FileIo::Facts> factsOf(std::string_view name);
    FileIo& ioLocked() { return io_ ? *io_ : platformIo_; }
    void releaseLock();

    std::mutex m_;
    std::optional<std::filesystem::path> folder_;
    FileIo platformIo_;
    FileIo* io_ = nullptr;
    bool sync_ = true;
    int lockFd_ = -1;
    std::filesystem::path lockedFolder_;
};

}  // namespace rt
