#pragma once
#include <cstdint>
#include <string>

#include "game/NumEffectBase.h"

namespace urno {

// The gold a strike released, rising over the pot and fading.
class NumEffect : public NumEffectBase {
public:
    explicit NumEffect(const rt::Symbols& symbols);

    static constexpr int32_t OPAQUE_CNT = 16;  // fully opaque while cnt <= this
    static constexpr double RISE = 3;

    std::string className() const override { return "NumEffect"; }
};

}  // namespace urno
