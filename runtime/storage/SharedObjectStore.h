#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/storage/SharedObject.h"

namespace rt {

// Raised when a shared object cannot be read (the database cannot be opened
// or read for a reason other than damage, which is repaired). outOfMemory
// tells a shortage of memory from a fault of the files.
struct SharedObjectError : std::runtime_error {
    explicit SharedObjectError(const std::string& what, bool outOfMemory = false)
        : std::runtime_error(what), outOfMemory(outOfMemory) {}
    bool outOfMemory;
};

class PrivateFiles;
class Runtime;
class SharedObjectEngine;

// The runtime's local shared-object store: named objects, independent of
// every other file of the private folder, each read once and then kept in
// this cache. Each object's tree is stored as AMF 3 with the time of its
// flush, by the storage engine of the build (SharedObjectEngine): on the
// desktop one SQLite database in the private folder (kFileName), in the
// browser a folder of that name with a file per object.
//
// Durability (SQLite): WAL journal; each flush is one committed transaction with
// synchronous=FULL, so a flush that answered done survives the process being
// killed and the device losing power. bench/storage weighs it against
// NORMAL: about 215 us against 50 us a flush on this machine's disk, inside
// the 300 us that a flush to the secondary may take.
//
// A database that turns out to be damaged (not a database, corrupt pages, or
// one that cannot be read as ours: another schema, a missing table or column,
// rows that cannot be read; or anything but a regular file at its name or at
// a side file's, -wal, -shm, -journal: a link, a folder, a FIFO) is moved
// aside with its side files, each as its name + ".corrupt", and a fresh one
// is started, so a spoiled file costs the copies it held and never the
// ability to save.
//
// Read-only (setReadOnly, for tools that look at a save while the game may
// run): the database is opened for reading only, nothing is created, damage
// is left where it is (the object cannot be read), and every flush answers
// Error.
//
// The runtime owns the store (Runtime::sharedObjects).
class SharedObjectStore {
public:
    static constexpr const char* kFileName = "sharedobjects.sqlite";

    // The object of that name, read from the database on the first call.
    // Throws SharedObjectError when it cannot be read.
    std::shared_ptr<SharedObject> getLocal(const std::string& name);

    // Size quota in bytes of the database, as a phone's per-application limit:
    // a flush that would pass it answers Pending. 0: no quota.
    void setQuotaBytes(int64_t bytes);
    // How long a flush waits for another holder of the database (ms) before
    // it answers Pending.
    void setBusyTimeoutMs(int ms);
    // synchronous=FULL (the default: fsync the WAL at every commit, survives
    // power loss) or NORMAL (survives the process being killed). For the
    // benchmark that weighs the two.
    void setSynchronousFull(bool full);
    const std::filesystem::path& path() const { return path_; }
    // Folds what the last flushes wrote into the store's own file and
    // empties its log, so that the folder keeps only the data. Costs a few
    // milliseconds: for the flush made as the game goes to the background.
    void compact();

    ~SharedObjectStore();
    SharedObjectStore(const SharedObjectStore&) = delete;
    SharedObjectStore& operator=(const SharedObjectStore&) = delete;

private:
    friend class SharedObject;
    friend class Runtime;
    SharedObjectStore(PrivateFiles& files, std::filesystem::path path, bool readOnly);
    SharedObject::FlushStatus write(SharedObject& so);
    void erase(SharedObject& so);

    std::filesystem::path path_;
    bool readOnly_;
    std::unique_ptr<SharedObjectEngine> engine_;
    std::map<std::string, std::shared_ptr<SharedObject>, std::less<>> objects_;
    std::vector<uint8_t> buf_;
};

}  // namespace rt
