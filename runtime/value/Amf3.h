#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/value/Value.h"

namespace rt::amf3 {

// AMF 3, the runtime's object serialisation: our own codec.
//
// Decoding maps every marker 0x00..0x11 to a Value:
//   undefined, null, false, true, integer (int), double (Number), string;
//   array (dense part as elements, associative part as keys; index keys
//   near the dense part become elements again, so holes round-trip);
//   object (sealed and dynamic members in order; a class name is kept);
//   XMLDocument and XML -> their text (string); Date -> its time in ms
//   (Number); ByteArray -> array of ints 0..255; Vector.<int>, <uint>,
//   <Number>, <Object> -> arrays; Dictionary -> object whose keys are the
//   keys' text (string, number, boolean, null or undefined keys; others fail).
// Externalizable traits fail (we cannot know the class's own format).
//
// Encoding writes undefined, null, booleans; ints in -2^28..2^28-1 as
// integer, every other int and every Number as double; strings through the
// string table; arrays with the present run 0..n-1 as the dense part and the
// remaining elements and keys in the associative part; objects as dynamic
// objects (anonymous unless they carry a class name) with inline traits the
// first time and referenced traits after; an array or object met again
// as a reference. Empty keys cannot be written in AMF 3 and are skipped.

enum class ErrorKind {
    None,
    EndOfInput,  // the bytes ended inside a value: a cut file
    Invalid,     // anything else: bad marker, bad reference, limits, unsupported
};

struct Error {
    ErrorKind kind = ErrorKind::None;
    std::string message;
    size_t offset = 0;  // where in the input it was found
};

// Bounds for hostile input. Nodes count every value decoded, and a reference
// counts as the whole subtree it repeats, so anything that walks the result
// (JSON, copies) does bounded work; string bytes count the same way.
struct Limits {
    size_t maxDepth = 64;
    size_t maxNodes = size_t(1) << 18;
    size_t maxStringBytes = size_t(16) << 20;
};

class Decoder {
public:
    explicit Decoder(std::span<const uint8_t> in, Limits limits = {});
    // Decodes the next value. On failure, returns false and error() tells why;
    // the decoder then stays failed.
    bool decode(Value& out);
    // Reads past the next value as decode would, applying every rule and
    // limit, but builds nothing: whether it decodes, for the cost of a walk.
    bool skip();
    const Error& error() const { return error_; }
    size_t position() const { return pos_; }
    bool atEnd() const { return pos_ >= in_.size(); }

private:
    struct Impl;
    bool run(Value* out);
    std::span<const uint8_t> in_;
    Limits limits_;
    size_t pos_ = 0;
    Error error_;
};

struct DecodeResult {
    Value value;
    Error error;
    size_t consumed = 0;
    bool ok() const { return error.kind == ErrorKind::None; }
};

// One value from the start of `in` (bytes after it are left; see consumed).
DecodeResult decode(std::span<const uint8_t> in, Limits limits = {});

// Thrown by encode for what AMF 3 cannot carry (a string or array past
// 2^28-1, nesting past 1000).
struct EncodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<uint8_t> encode(const Value& v);
void encodeTo(const Value& v, std::vector<uint8_t>& out);  // appends

// Thrown by encodeWithinLimits: the tree encodes, but a decoder with these
// limits would refuse it, so a copy written from it could never be read.
struct LimitError : EncodeError {
    using EncodeError::EncodeError;
};
// Appends the encoding of `v` when it decodes again within `limits`; else
// throws LimitError and leaves `out` as it was.
void encodeWithinLimits(const Value& v, std::vector<uint8_t>& out, const Limits& limits);

// The most bytes that one value within `limits` can take: a file larger than
// this cannot decode, so it need not be read to be refused.
constexpr uint64_t maxEncodedBytes(const Limits& limits) {
    // Apart from string bytes, a value costs at most a marker, its payload,
    // its key or sealed name reference and a header: well under 48 bytes.
    return static_cast<uint64_t>(limits.maxStringBytes) + static_cast<uint64_t>(limits.maxNodes) * 48 + 64;
}

// Deep copy by serialising and decoding, as the store's clone does.
Value cloneBySerialising(const Value& v);

}  // namespace rt::amf3
