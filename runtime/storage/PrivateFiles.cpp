/*
 * Maps bare names to paths in one folder and answers questions about the files there, passing most
 * system calls through a replaceable FileIo. It also holds the lock that keeps a second process
 * off the folder. The mutex m_ guards the folder, the lock, the FileIo pointer and the sync flag.
 * It is not recursive, so code that already holds it must use ioLocked() and releaseLock(), never
 * io() or folder(), which would take it again.
 */
#include "runtime/storage/PrivateFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "runtime/app/Runtime.h"

namespace rt {

namespace {

// A relative XDG_DATA_HOME is ignored. With HOME=/home/u the result is /home/u/.local/share/urno;
// without HOME it is relative to the working directory.
std::filesystem::path defaultFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "urno";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "urno";
}

}  // namespace

PrivateFiles& Runtime::files() {
    if (!files_) files_ = std::make_shared<PrivateFiles>();
    return *files_;
}

PrivateFiles::~PrivateFiles() {
    // A test's replacement calls may be gone by now: the platform's own let the lock go.
    io_ = nullptr;
    releaseLock();
}

// The caller holds m_, except the destructor. Does no harm when no lock is held.
void PrivateFiles::releaseLock() {
    if (lockFd_ >= 0) ioLocked().close(lockFd_);  // closing the last descriptor releases the lock
    lockFd_ = -1;
    lockedFolder_.clear();
}

void PrivateFiles::setFolder(std::filesystem::path dir) {
    std::lock_guard lock(m_);
    // Setting the same folder again keeps the lock. Paths are compared as written, so /a/b and
    // /a/./b count as different folders.
    if (lockFd_ >= 0 && lockedFolder_ != dir) releaseLock();
    folder_ = std::move(dir);
}

// Answers a copy, which stays valid after m_ is let go. The default is worked out once, so later
// changes of the environment have no effect.
std::filesystem::path PrivateFiles::folder() {
    std::lock_guard lock(m_);
    if (!folder_) folder_ = defaultFolder();
    return *folder_;
}

bool PrivateFiles::validName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    // Two dots in a row are refused anywhere, so "a..b" is no valid name either.
    return name.find("..") == std::string_view::npos && name != ".";
}

std::optional<std::filesystem::path> PrivateFiles::pathOf(std::string_view name) {
    if (!validName(name)) return std::nullopt;
    return folder() / std::string(name);
}

bool PrivateFiles::ensureFolder() {
    std::error_code ec;
    std::filesystem::create_directories(folder(), ec);
    return !ec;
}

std::optional<FileIo::Facts> PrivateFiles::factsOf(std::string_view name) {
    auto p = pathOf(name);
    if (!p) return std::nullopt;
    return io().facts(p->c_str(), true);
}

// Does not ask for a regular file: a folder at the name counts as existing, though FileStream will
// not read it.
bool PrivateFiles::exists(std::string_view name) {
    return factsOf(name).has_value();
}

std::optional<double> PrivateFiles::modificationTime(std::string_view name) {
    auto f = factsOf(name);
    return f ? std::optional<double>(f->mtimeMs) : std::nullopt;
}

std::optional<uint64_t> PrivateFiles::size(std::string_view name) {
    auto f = factsOf(name);
    return f ? std::optional<uint64_t>(f->size) : std::nullopt;
}

std::optional<double> PrivateFiles::freeSpace() {
    std::filesystem::path dir = folder();
    return io().freeSpace(dir.c_str());
}

bool PrivateFiles::remove(std::string_view name) {
    auto p = pathOf(name);
    if (!p) return false;
    // Through the file layer, which sees every change of the folder.
    int r = io().unlink(p->c_str());
    if (r == 0 || r == -ENOENT) return true;
    std::error_code ec;
    std::filesystem::remove(*p, ec);  // an empty folder at the name
    return !ec;
}

PrivateFiles::Lock PrivateFiles::lockFolder(std::string* why) {
    // Fetched before m_ is taken, because folder() locks m_ itself.
    std::filesystem::path dir = folder();
    std::lock_guard lock(m_);
    if (lockFd_ >= 0 && lockedFolder_ == dir) return Lock::Held;
    releaseLock();
    // Takes a positive errno value, hence the negated results passed in below.
    auto fail = [&](const std::string& what, int err) {
        if (why) *why = what + ": " + std::strerror(err);
        return Lock::Failed;
    };
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot make " + dir.string(), ec.value());
    std::filesystem::path path = dir / kLockName;
    FileIo& fio = ioLocked();
    // Something other than a regular file at the name cannot carry the lock
    // (a folder, a dangling link): it is put aside like any damaged file of
    // the store, so that a second game can never run beside the first.
    if (auto f = fio.facts(path.c_str(), false); f && !f->regular) {
        std::filesystem::path aside = path;
        aside += ".corrupt";
        // Clears what an earlier repair left, since a rename cannot replace a folder that has
        // contents. An error here is not checked: the rename then fails and reports it.
        std::filesystem::remove_all(aside, ec);
        if (int r = fio.rename(path.c_str(), aside.c_str()); r != 0)
            return fail("cannot move " + path.string() + " aside", -r);
    }
    int fd = fio.lockFile(path.c_str());
    // Busy leaves `why` untouched, and lockFd_ stays -1 from releaseLock(), so a later call tries
    // afresh.
    if (fd == -EWOULDBLOCK) return Lock::Busy;
    if (fd < 0) return fail("cannot lock " + path.string(), -fd);
    lockFd_ = fd;
    lockedFolder_ = dir;
    return Lock::Held;
}

void PrivateFiles::unlockFolder() {
    std::lock_guard lock(m_);
    releaseLock();
}

void PrivateFiles::setIo(FileIo* io) {
    std::lock_guard lock(m_);
    io_ = io;
}

FileIo& PrivateFiles::io() {
    std::lock_guard lock(m_);
    return ioLocked();
}

void PrivateFiles::setSync(bool sync) {
    // FileStream::commit() reads the flag once, so a change applies from the next commit on.
    std::lock_guard lock(m_);
    sync_ = sync;
}

bool PrivateFiles::sync() {
    std::lock_guard lock(m_);
    return sync_;
}

}  // namespace rt
