#pragma once
#include <cstdint>

#include <nlohmann/json.hpp>

#include "runtime/display/MovieClip.h"

namespace urno {

class CharaField;

// A dropped special-move item: it jumps out of the broken pot and lies on
// the field until picked up. Frame 1 is empty; frame t + 1 shows type t.
class WazaItem : public rt::MovieClip {
public:
    WazaItem(const rt::Symbols& symbols, CharaField* parentMC);

    static constexpr int32_t SPEEDY_STD = -15;
    static constexpr int32_t SPEEDX_STD = 5;

    CharaField* parentMC;
    int32_t stat = 0;  // 0 none, 1 jumping, 2 lying
    int32_t cnt = 0;
    double g = 1;
    int32_t typeNo = 1;
    double v0 = SPEEDY_STD, speedY = SPEEDY_STD, speedX = SPEEDX_STD;

    void _set(int32_t typeNo);
    void _del();
    void play_loop();
    bool _isActive() const { return stat != 0; }

    std::string className() const override { return "WazaItem"; }
    nlohmann::json fields() const override;
};

}  // namespace urno
