#include "runtime/storage/PrivateFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

FileIo& ioOf(State& s) {
    return s.io ? *s.io : FileIo::posix();
}

void releaseLock(State& s) {
    if (s.lockFd >= 0) ioOf(s).close(s.lockFd);  // closing the last descriptor releases the lock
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
    return p && io().facts(p->c_str(), true).has_value();
}

std::optional<double> PrivateFiles::modificationTime(std::string_view name) {
    auto p = pathOf(name);
    if (!p) return std::nullopt;
    auto f = io().facts(p->c_str(), true);
    if (!f) return std::nullopt;
    return f->mtimeMs;
}

std::optional<uint64_t> PrivateFiles::size(std::string_view name) {
    auto p = pathOf(name);
    if (!p) return std::nullopt;
    auto f = io().facts(p->c_str(), true);
    if (!f) return std::nullopt;
    return f->size;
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
    std::filesystem::path dir = folder();
    std::lock_guard lock(state().m);
    State& s = state();
    if (s.lockFd >= 0 && s.lockedFolder == dir) return Lock::Held;
    releaseLock(s);
    auto fail = [&](const std::string& what, int err) {
        if (why) *why = what + ": " + std::strerror(err);
        return Lock::Failed;
    };
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot make " + dir.string(), ec.value());
    std::filesystem::path path = dir / kLockName;
    FileIo& fio = ioOf(s);
    // Something other than a regular file at the name cannot carry the lock
    // (a folder, a dangling link): it is put aside like any damaged file of
    // the store, so that a second game can never run beside the first.
    if (auto f = fio.facts(path.c_str(), false); f && !f->regular) {
        std::filesystem::path aside = path;
        aside += ".corrupt";
        std::filesystem::remove_all(aside, ec);
        if (int r = fio.rename(path.c_str(), aside.c_str()); r != 0)
            return fail("cannot move " + path.string() + " aside", -r);
    }
    int fd = fio.lockFile(path.c_str());
    if (fd == -EWOULDBLOCK) return Lock::Busy;
    if (fd < 0) return fail("cannot lock " + path.string(), -fd);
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
