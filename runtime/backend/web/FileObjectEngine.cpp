// The browser build's engine under the shared-object cache: no SQLite there,
// so each object is a file of its own in a folder of the private folder,
// which the page keeps on IndexedDB (see WebStorage). Same contract as the
// desktop's: a flush answers done once the object is on the file system,
// pending when the store would pass its quota, error when it cannot be
// written; a damaged file is moved aside and reads as an empty object.
#include <cstring>
#include <system_error>

#include "runtime/storage/FileIo.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/storage/SharedObjectEngine.h"
#include "runtime/storage/SharedObjectStore.h"

namespace rt {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'U', 'S', 'O', '1'};  // then the flush time (double), then AMF 3
constexpr size_t kHeader = 12;

// Object names may hold any character: the file is named by their hex form.
std::string fileNameOf(const std::string& name) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : name) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out + ".so";
}

bool readAll(FileIo& io, const fs::path& p, std::vector<uint8_t>& out) {
    int fd = io.open(p.c_str(), FileIo::Open::Read);
    if (fd < 0) return false;
    uint8_t buf[8192];
    long n;
    while ((n = io.read(fd, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    io.close(fd);
    return n == 0;
}

bool writeAll(FileIo& io, const fs::path& p, const std::vector<uint8_t>& data) {
    int fd = io.open(p.c_str(), FileIo::Open::Replace);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < data.size()) {
        long n = io.write(fd, data.data() + done, data.size() - done);
        if (n <= 0) {
            io.close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return io.close(fd) == 0;
}

uint64_t folderBytes(const fs::path& dir, const fs::path& except) {
    uint64_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path() != except && it->is_regular_file(ec)) total += it->file_size(ec);
    return total;
}

}  // namespace

class FileObjectEngine : public SharedObjectEngine {
public:
    FileObjectEngine(PrivateFiles& files, fs::path path, bool readOnly)
        : files_(files), path_(std::move(path)), readOnly_(readOnly) {}

    std::optional<Stored> read(const std::string& name) override;
    bool damaged(const std::string& name) override;
    SharedObject::FlushStatus write(const std::string& name, std::span<const uint8_t> bytes, double mtime) override;
    void erase(const std::string& name) override;
    void setQuotaBytes(int64_t bytes) override { quotaBytes_ = bytes; }

private:
    bool ensureOpen();
    void quarantine();

    PrivateFiles& files_;
    fs::path path_;  // a folder with one file per object
    bool readOnly_;
    int64_t quotaBytes_ = 64ll << 20;
    std::vector<uint8_t> buf_;
};

std::unique_ptr<SharedObjectEngine> SharedObjectEngine::open(PrivateFiles& files, const fs::path& path, bool readOnly) {
    return std::make_unique<FileObjectEngine>(files, path, readOnly);
}

bool FileObjectEngine::ensureOpen() {
    // Read-only: a store that is not there simply holds nothing.
    if (readOnly_) return true;
    std::error_code ec;
    files_.ensureFolder();
    if (fs::exists(path_, ec) && !fs::is_directory(path_, ec)) quarantine();
    fs::create_directories(path_, ec);
    return !ec;
}

void FileObjectEngine::quarantine() {
    std::error_code ec;
    fs::path aside = path_;
    aside += ".corrupt";
    fs::remove_all(aside, ec);
    fs::rename(path_, aside, ec);
    if (ec) fs::remove_all(path_, ec);
    if (lostEverything) lostEverything();
}

std::optional<SharedObjectEngine::Stored> FileObjectEngine::read(const std::string& name) {
    if (!ensureOpen()) throw SharedObjectError("cannot open " + path_.string());
    fs::path file = path_ / fileNameOf(name);
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    std::vector<uint8_t> bytes;
    if (!readAll(files_.io(), file, bytes)) throw SharedObjectError("cannot read shared object " + name);
    Stored out;
    if (bytes.size() >= kHeader && std::memcmp(bytes.data(), kMagic, 4) == 0) {
        std::memcpy(&out.mtime, bytes.data() + 4, sizeof out.mtime);
        out.bytes.assign(bytes.begin() + kHeader, bytes.end());
    } else {
        out.bytes.assign(1, 0);  // no header: damage, whatever follows
    }
    return out;
}

// The object reads as empty and counts as never stored; the file is kept aside.
bool FileObjectEngine::damaged(const std::string& name) {
    if (!readOnly_) {
        fs::path file = path_ / fileNameOf(name), aside = file;
        aside += ".corrupt";
        std::error_code ec;
        fs::rename(file, aside, ec);
    }
    return false;
}

SharedObject::FlushStatus FileObjectEngine::write(const std::string& name, std::span<const uint8_t> bytes,
                                                  double mtime) {
    if (readOnly_) return SharedObject::FlushStatus::Error;
    buf_.assign(kMagic, kMagic + 4);
    buf_.resize(kHeader);
    std::memcpy(buf_.data() + 4, &mtime, sizeof mtime);
    buf_.insert(buf_.end(), bytes.begin(), bytes.end());
    if (!ensureOpen()) return SharedObject::FlushStatus::Error;
    fs::path file = path_ / fileNameOf(name);
    if (quotaBytes_ > 0 && folderBytes(path_, file) + buf_.size() > static_cast<uint64_t>(quotaBytes_))
        return SharedObject::FlushStatus::Pending;
    // A new file beside the old one, then renamed over it: a flush cut short
    // leaves the previous copy whole.
    fs::path temp = file;
    temp += ".new";
    std::error_code ec;
    if (!writeAll(files_.io(), temp, buf_)) {
        fs::remove(temp, ec);
        return SharedObject::FlushStatus::Error;
    }
    fs::rename(temp, file, ec);
    return ec ? SharedObject::FlushStatus::Error : SharedObject::FlushStatus::Flushed;
}

void FileObjectEngine::erase(const std::string& name) {
    std::error_code ec;
    fs::remove(path_ / fileNameOf(name), ec);
}

}  // namespace rt
