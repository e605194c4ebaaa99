// libFuzzer target for the AMF 3 decoder: the primary and reserve files are
// outside input (a crash, a full disk, a player's drop-in file).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "runtime/value/Amf3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace amf3 = rt::amf3;
    auto r = amf3::decode(std::span(data, size));
    if (!r.ok()) {
        if (r.error.kind == amf3::ErrorKind::None) std::abort();
        return 0;
    }
    if (r.consumed > size) std::abort();
    // Whatever decodes can be walked, written and read back: after one trip
    // (which settles ints past 2^28 into doubles and keys into elements) the
    // bytes are stable.
    (void)r.value.toJson();
    (void)r.value.clone();
    std::vector<uint8_t> once = amf3::encode(r.value);
    amf3::Limits generous;
    generous.maxDepth = 1001;
    generous.maxNodes = SIZE_MAX;
    generous.maxStringBytes = SIZE_MAX;
    auto back = amf3::decode(once, generous);
    if (!back.ok() || back.consumed != once.size()) std::abort();
    std::vector<uint8_t> twice = amf3::encode(back.value);
    auto again = amf3::decode(twice, generous);
    if (!again.ok() || amf3::encode(again.value) != twice) std::abort();
    return 0;
}
