/*
 * Leaves saving and erasing to the owning store, and measures the tree by encoding it anew on each
 * call, answering 0 if it cannot be encoded.
 */
#include "runtime/storage/SharedObject.h"

#include "runtime/storage/SharedObjectStore.h"
#include "runtime/value/Amf3.h"

namespace rt {

double SharedObject::size() const {
    if (!data_.isObject() || data_.length() == 0) return 0;
    try {
        return static_cast<double>(amf3::encode(data_).size());
    } catch (const amf3::EncodeError&) {
        return 0;
    }
}

SharedObject::FlushStatus SharedObject::flush() {
    return owner_->write(*this);
}

void SharedObject::clear() {
    owner_->erase(*this);
    data_ = Value::object();
}

}  // namespace rt
