#pragma once
#include <cstdint>

#include <nlohmann/json.hpp>

#include "runtime/display/Fields.h"
#include "runtime/display/MovieClip.h"

namespace urno {

// The shard burst of a broken pot: a wrapper around one of the shard clips
// HahenEffect0..4 (one per pot level). The burst frees its wrapper on its
// frame 14 and plays on by itself until it wraps to its resting frame 1.
class HahenEffect : public rt::MovieClip {
public:
    static constexpr int DEL_FRAME = 14;

    explicit HahenEffect(rt::MovieClipPtr in);

    int32_t stat = 0;
    rt::MovieClipPtr _in;

    void _set();
    void _del();
    bool _isActive() const { return stat != 0; }

    std::string className() const override { return "HahenEffect"; }
    nlohmann::json fields() const override {
        // Not printed: the inner clip: the picture shows it.
        URNO_NOT_PRINTED(_in);
        return URNO_FIELDS(stat);
    }
};

}  // namespace urno
