#include "runtime/storage/PrivateFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "runtime/storage/FileIo.h"

namespace rt {

namespace {

struct State {
    std::mutex m;
    std::optional<std::filesystem::path> folder;
    FileIo* io = nullptr;
    int lockFd = -1;
    std::filesystem::path lockedFolder;
};

void releaseLock(State& s) {
    if (s.lockFd >= 0) ::close(s.lockFd);  // closing the last descriptor releases the lock
    s.lockFd = -1;
    s.lockedFolder.clear();
}

State& state() {
    static State s;
    return s;
}

std::filesystem::path defaultFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "urno";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "urno";
}

}  // namespace

void PrivateFiles::setFolder(std::filesystem::path dir) {
    std::lock_guard lock(state().m);
    if (state().lockFd >= 0 && state().lockedFolder != dir) releaseLock(state());
    state().folder = std::move(dir);
}

std::filesystem::path PrivateFiles::folder() {
    std::lock_guard lock(state().m);
    if (!state().folder) state().folder = defaultFolder();
    return *state().folder;
}

bool PrivateFiles::validName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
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

bool PrivateFiles::exists(std::string_view name) {
    auto p = pathOf(name);
    struct stat st;
    return p && ::stat(p->c_str(), &st) == 0;
}

std::optional<double> PrivateFiles::modificationTime(std::string_view name) {
    auto p = pathOf(name);
    struct stat st;
    if (!p || ::stat(p->c_str(), &st) != 0) return std::nullopt;
    return static_cast<double>(st.st_mtim.tv_sec) * 1000.0 + static_cast<double>(st.st_mtim.tv_nsec / 1000000);
}

std::optional<uint64_t> PrivateFiles::size(std::string_view name) {
    auto p = pathOf(name);
    struct stat st;
    if (!p || ::stat(p->c_str(), &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

#ifdef __EMSCRIPTEN__
// In a page the folder lives in IndexedDB: the room left is the browser's
// answer (navigator.storage.estimate, read by the page); -1 where it has none.
EM_JS(double, urno_storage_free, (), {
    var t = globalThis.urnoTabs;
    return t && typeof t.free === 'number' ? t.free : -1;
});
#endif

std::optional<double> PrivateFiles::freeSpace() {
#ifdef __EMSCRIPTEN__
    if (double free = urno_storage_free(); free >= 0) return free;
#endif
    struct statvfs vfs;
    std::filesystem::path dir = folder();
    if (::statvfs(dir.c_str(), &vfs) != 0) return std::nullopt;
    return static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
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

PrivateFiles::Lock PrivateFiles::lockFolder() {
    std::filesystem::path dir = folder();
    std::lock_guard lock(state().m);
    State& s = state();
    if (s.lockFd >= 0 && s.lockedFolder == dir) return Lock::Held;
    releaseLock(s);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    int fd = ::open((dir / kLockName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Lock::Failed;
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Lock::Busy : Lock::Failed;
    }
    s.lockFd = fd;
    s.lockedFolder = dir;
    return Lock::Held;
}

void PrivateFiles::unlockFolder() {
    std::lock_guard lock(state().m);
    releaseLock(state());
}

void PrivateFiles::setIo(FileIo* io) {
    std::lock_guard lock(state().m);
    state().io = io;
}

FileIo& PrivateFiles::io() {
    std::lock_guard lock(state().m);
    return state().io ? *state().io : FileIo::posix();
}

}  // namespace rt
