/*
 * Keeps one SharedObject for each name asked for and moves its tree to and from a storage engine
 * as AMF 3 bytes. getLocal reads and decodes a name on its first request and answers later ones
 * from the cache. write encodes the tree into a shared buffer, hands the bytes to the engine and
 * stamps the object with the time once they are flushed. The Runtime methods make the store when
 * it is first wanted, and again when its path or its read-only mode has changed.
 */
#include "runtime/storage/SharedObjectStore.h"

#include <chrono>

#include "runtime/app/Runtime.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/storage/SharedObjectEngine.h"
#include "runtime/value/Amf3.h"

namespace rt {

namespace {

double nowMs() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

SharedObjectStore& Runtime::sharedObjects() {
    auto& s = sharedObjects_;
    std::filesystem::path want = files().folder() / SharedObjectStore::kFileName;
    if (!s || s->path_ != want || s->readOnly_ != sharedObjectsReadOnly_) {
        s.reset();  // the old engine lets its files go first
        s.reset(new SharedObjectStore(files(), want, sharedObjectsReadOnly_));
    }
    return *s;
}

void Runtime::closeSharedObjects() {
    sharedObjects_.reset();
}

SharedObjectStore::SharedObjectStore(PrivateFiles& files, std::filesystem::path path, bool readOnly)
    : path_(std::move(path)), readOnly_(readOnly), engine_(SharedObjectEngine::open(files, path_, readOnly)) {
    // The trees stay in memory, so a later flush can store them again; what goes is the mark that
    // a stored copy exists.
    engine_->lostEverything = [this] {
        for (auto& [name, so] : objects_) so->storedAt_.reset();
    };
}

// Defined here, where SharedObjectEngine is a complete type: the header only declares it, and
// unique_ptr needs the whole type to delete it.
SharedObjectStore::~SharedObjectStore() = default;

std::shared_ptr<SharedObject> SharedObjectStore::getLocal(const std::string& name) {
    if (auto it = objects_.find(name); it != objects_.end()) return it->second;
    std::shared_ptr<SharedObject> so(new SharedObject(this, name));
    if (std::optional<SharedObjectEngine::Stored> stored = engine_->read(name)) {
        auto r = amf3::decode(std::span(stored->bytes.data(), stored->bytes.size()));
        // Bytes that are not one whole object are damage: the object reads as empty.
        bool whole = r.ok() && r.consumed == stored->bytes.size() && r.value.isObject();
        if (whole) so->data_ = std::move(r.value);
        if (whole || engine_->damaged(name)) so->storedAt_ = stored->mtime;
    }
    // Reached only when read did not throw, so a name that could not be read is not cached and the
    // next call tries again.
    objects_.emplace(name, so);
    return so;
}

SharedObject::FlushStatus SharedObjectStore::write(SharedObject& so) {
    if (readOnly_) return SharedObject::FlushStatus::Error;
    buf_.clear();
    try {
        // Bytes that getLocal would refuse to decode are never written.
        amf3::encodeWithinLimits(so.data_, buf_, amf3::Limits{});
    } catch (const amf3::EncodeError&) {
        return SharedObject::FlushStatus::Error;
    }
    double now = nowMs();
    SharedObject::FlushStatus st = engine_->write(so.name_, buf_, now);
    // The object gets the same time as the engine was given; after Pending or Error it keeps the
    // time of its last successful flush.
    if (st == SharedObject::FlushStatus::Flushed) so.storedAt_ = now;
    return st;
}

void SharedObjectStore::erase(SharedObject& so) {
    so.storedAt_.reset();
    if (!readOnly_) engine_->erase(so.name_);
}

void SharedObjectStore::compact() {
    if (!readOnly_) engine_->compact();
}

void SharedObjectStore::setQuotaBytes(int64_t bytes) {
    engine_->setQuotaBytes(bytes);
}

void SharedObjectStore::setBusyTimeoutMs(int ms) {
    engine_->setBusyTimeoutMs(ms);
}

void SharedObjectStore::setSynchronousFull(bool full) {
    engine_->setSynchronousFull(full);
}

}  // namespace rt
