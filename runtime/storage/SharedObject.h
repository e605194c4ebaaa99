#pragma once
#include <memory>
#include <optional>
#include <string>

#include "runtime/value/Value.h"

namespace rt {

class SharedObjectStore;

// One named object of the runtime's local shared-object store: a data tree
// that flush() makes durable. getLocal answers the same object for a name for
// as long as the store is open, as the runtime's shared objects do.
class SharedObject {
public:
    enum class FlushStatus {
        Flushed,
        Pending,  // not written now: the database is busy, or the store is over its size quota
        Error,
    };

    const std::string& name() const { return name_; }
    // The tree (an object). Changes are kept in memory until flush().
    Value& data() { return data_; }
    const Value& data() const { return data_; }
    // Bytes that the tree takes when stored; 0 when it holds no key.
    double size() const;
    FlushStatus flush();
    // Removes the stored data and empties the tree.
    void clear();
    // Whether the store holds data for this name, and when it was last flushed
    // (ms since 1970): the shared object's "file" and its modification time.
    bool stored() const { return storedAt_.has_value(); }
    std::optional<double> modificationTime() const { return storedAt_; }

private:
    friend class SharedObjectStore;
    SharedObject(SharedObjectStore* owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    SharedObjectStore* owner_;
    std::string name_;
    Value data_ = Value::object();
    std::optional<double> storedAt_;
};

}  // namespace rt
