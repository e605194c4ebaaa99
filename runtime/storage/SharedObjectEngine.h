#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/storage/SharedObject.h"

namespace rt {

class PrivateFiles;

// Where the shared objects are kept, one engine per platform under the one
// cache (SharedObjectStore): SQLite on the desktop (runtime/backend/sqlite),
// a file per object in the browser (runtime/backend/web). An engine keeps
// each object's bytes (its tree as AMF 3) with the time of its flush. Damage
// it finds in its own files it repairs itself (moving them aside and
// starting afresh) and reports through lostEverything; a read-only engine
// creates and repairs nothing.
class SharedObjectEngine {
public:
    struct Stored {
        std::vector<uint8_t> bytes;
        double mtime = 0;
    };
    virtual ~SharedObjectEngine() = default;

    // What is stored under the name; nothing when nothing is. Throws
    // SharedObjectError when it cannot be read.
    virtual std::optional<Stored> read(const std::string& name) = 0;
    // The bytes read for the name are not one whole object (the object then
    // reads as empty). True when the object still counts as stored.
    virtual bool damaged(const std::string& name) = 0;
    // Flushed once the bytes are durable; Pending when the store is busy or
    // over its quota; Error otherwise.
    virtual SharedObject::FlushStatus write(const std::string& name, std::span<const uint8_t> bytes, double mtime) = 0;
    virtual void erase(const std::string& name) = 0;
    // Folds what the last writes left aside (a log) into the store's files.
    virtual void compact() {}
    virtual void setQuotaBytes(int64_t bytes) = 0;
    virtual void setBusyTimeoutMs(int ms) {}
    virtual void setSynchronousFull(bool full) {}

    // Called when the engine moved its damaged files aside: nothing that was
    // stored before is stored any more.
    std::function<void()> lostEverything;

    // The engine of this build for the store at `path`, inside `files`'
    // folder (which outlives the engine).
    static std::unique_ptr<SharedObjectEngine> open(PrivateFiles& files, const std::filesystem::path& path,
                                                    bool readOnly);
};

}  // namespace rt
