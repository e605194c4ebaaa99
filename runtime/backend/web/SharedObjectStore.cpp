// The shared-object store of the browser build: no SQLite there, so each
// object is a file of its own in the private folder, which the page keeps on
// IndexedDB (see WebStorage). Same contract as the desktop store: a flush
// answers done once the object is on the file system, pending when the store
// would pass its quota, error when it cannot be written; a damaged file is
// moved aside and reads as an empty object.
#include "runtime/storage/SharedObjectStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <system_error>

#include "runtime/storage/FileIo.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/value/Amf3.h"

namespace rt {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'U', 'S', 'O', '1'}; // then the flush time (double), then AMF 3

std::unique_ptr<SharedObjectStore>& current() {
    static std::unique_ptr<SharedObjectStore> store;
    return store;
}

double nowMs() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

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

bool readAll(const fs::path& p, std::vector<uint8_t>& out) {
    FileIo& io = PrivateFiles::io();
    int fd = io.open(p.c_str(), O_RDONLY, 0);
    if (fd < 0) return false;
    uint8_t buf[8192];
    long n;
    while ((n = io.read(fd, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    io.close(fd);
    return n == 0;
}

bool writeAll(const fs::path& p, const std::vector<uint8_t>& data) {
    FileIo& io = PrivateFiles::io();
    int fd = io.open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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

bool& readOnlyFlag() {
    static bool readOnly = false;
    return readOnly;
}

} // namespace

SharedObjectStore& SharedObjectStore::instance() {
    auto& s = current();
    fs::path want = PrivateFiles::folder() / kFileName;
    if (!s || s->path_ != want || s->readOnly_ != readOnlyFlag()) {
        s.reset(new SharedObjectStore(want));
        s->readOnly_ = readOnlyFlag();
    }
    return *s;
}

// For the save tool's dump and export: read what is there, create nothing.
void SharedObjectStore::setReadOnly(bool readOnly) { readOnlyFlag() = readOnly; }

void SharedObjectStore::reset() { current().reset(); }

SharedObjectStore::SharedObjectStore(fs::path path) : path_(std::move(path)) {}
SharedObjectStore::~SharedObjectStore() = default;

// Here path_ is a folder with one file per object.
SharedObjectStore::Open SharedObjectStore::openDatabase(std::string& why) {
    std::error_code ec;
    // Read-only: a store that is not there simply holds nothing.
    if (readOnly_) return Open::Ok;
    PrivateFiles::ensureFolder();
    if (fs::exists(path_, ec) && !fs::is_directory(path_, ec)) quarantine();
    fs::create_directories(path_, ec);
    if (ec) why = ec.message();
    return ec ? Open::Failed : Open::Ok;
}

void SharedObjectStore::closeDatabase() {}

bool SharedObjectStore::ensureOpen() {
    std::string why;
    return openDatabase(why) == Open::Ok;
}

void SharedObjectStore::quarantine() {
    std::error_code ec;
    fs::path aside = path_;
    aside += ".corrupt";
    fs::remove_all(aside, ec);
    fs::rename(path_, aside, ec);
    if (ec) fs::remove_all(path_, ec);
    for (auto& [name, so] : objects_) so->storedAt_.reset();
}

std::shared_ptr<SharedObject> SharedObjectStore::getLocal(const std::string& name) {
    if (auto it = objects_.find(name); it != objects_.end()) return it->second;
    if (!ensureOpen()) throw SharedObjectError("cannot open " + path_.string());
    std::shared_ptr<SharedObject> so(new SharedObject(this, name));
    fs::path file = path_ / fileNameOf(name);
    std::error_code ec;
    if (fs::exists(file, ec)) {
        std::vector<uint8_t> bytes;
        if (!readAll(file, bytes)) throw SharedObjectError("cannot read shared object " + name);
        bool whole = false;
        if (bytes.size() >= 12 && std::memcmp(bytes.data(), kMagic, 4) == 0) {
            double at;
            std::memcpy(&at, bytes.data() + 4, sizeof at);
            auto r = amf3::decode(std::span(bytes.data() + 12, bytes.size() - 12));
            if (r.ok() && r.consumed == bytes.size() - 12 && r.value.isObject()) {
                so->data_ = std::move(r.value);
                so->storedAt_ = at;
                whole = true;
            }
        }
        // Damage: the object reads as empty; the file is kept aside.
        if (!whole && !readOnly_) {
            fs::path aside = file;
            aside += ".corrupt";
            fs::rename(file, aside, ec);
        }
    }
    objects_.emplace(name, so);
    return so;
}

void SharedObjectStore::setQuotaBytes(int64_t bytes) { quotaBytes_ = bytes; }
void SharedObjectStore::setBusyTimeoutMs(int ms) { busyTimeoutMs_ = ms; }
void SharedObjectStore::setSynchronousFull(bool full) { synchronousFull_ = full; }

SharedObject::FlushStatus SharedObjectStore::write(SharedObject& so) {
    if (readOnly_) return SharedObject::FlushStatus::Error;
    buf_.assign(kMagic, kMagic + 4);
    double now = nowMs();
    buf_.resize(12);
    std::memcpy(buf_.data() + 4, &now, sizeof now);
    try {
        // A copy that getLocal would refuse to decode is never written.
        amf3::encodeWithinLimits(so.data_, buf_, amf3::Limits{});
    } catch (const amf3::EncodeError&) {
        return SharedObject::FlushStatus::Error;
    }
    if (!ensureOpen()) return SharedObject::FlushStatus::Error;
    fs::path file = path_ / fileNameOf(so.name_);
    if (quotaBytes_ > 0 && folderBytes(path_, file) + buf_.size() > static_cast<uint64_t>(quotaBytes_))
        return SharedObject::FlushStatus::Pending;
    // A new file beside the old one, then renamed over it: a flush cut short
    // leaves the previous copy whole.
    fs::path temp = file;
    temp += ".new";
    if (!writeAll(temp, buf_)) {
        std::error_code ec;
        fs::remove(temp, ec);
        return SharedObject::FlushStatus::Error;
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) return SharedObject::FlushStatus::Error;
    so.storedAt_ = now;
    return SharedObject::FlushStatus::Flushed;
}

void SharedObjectStore::compact() {} // one file per object: nothing to fold in

void SharedObjectStore::erase(SharedObject& so) {
    if (readOnly_) return;
    so.storedAt_.reset();
    std::error_code ec;
    fs::remove(path_ / fileNameOf(so.name_), ec);
}

} // namespace rt
