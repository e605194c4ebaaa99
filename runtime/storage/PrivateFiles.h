#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

class FileIo;

// The application's private storage folder: $XDG_DATA_HOME/urno (by default
// ~/.local/share/urno), or the folder the scenario runner is given (--data).
// Files are named by a bare name inside it; a name that could leave the
// folder (a separator, "..", NUL, empty) is refused by every operation.
class PrivateFiles {
public:
    // Use `dir` from now on (created when first written to).
    static void setFolder(std::filesystem::path dir);
    static std::filesystem::path folder();
    static bool validName(std::string_view name);
    // The file's path, or nothing for a refused name.
    static std::optional<std::filesystem::path> pathOf(std::string_view name);
    // Creates the folder if it is missing; false when it cannot be made.
    static bool ensureFolder();

    static bool exists(std::string_view name);
    // Milliseconds since 1970.
    static std::optional<double> modificationTime(std::string_view name);
    static std::optional<uint64_t> size(std::string_view name);
    // Free bytes for the application on the folder's volume.
    static std::optional<double> freeSpace();
    // False when the file could not be deleted (a missing file counts as deleted).
    static bool remove(std::string_view name);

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
    static Lock lockFolder(std::string* why = nullptr);
    // Gives the lock up (tests; a change of folder gives it up too).
    static void unlockFolder();

    // The system calls used for reading and writing (FileIo::posix() unless
    // replaced; nullptr puts the default back).
    static void setIo(FileIo* io);
    static FileIo& io();
};

}  // namespace rt
