#pragma once
#include <cstdint>

#include <nlohmann/json.hpp>

#include "runtime/display/MovieClip.h"

namespace urno {

class CharaField;

// The hero in front of the pot. Frame 1 is the rest pose; frame t + 2 the
// strike of special-move type t, whose inner clip _in holds two strike poses
// (1, 2) and the critical strike (3).
class Shujinkou : public rt::MovieClip {
public:
    explicit Shujinkou(const rt::Symbols& symbols);

    static constexpr int32_t ATTACK_CNT_MAX = 8;
    static constexpr int32_t FRAME_MAX = 3;
    CharaField* parentMC = nullptr;
    int32_t attackCnt = 0;
    int32_t attackFlg = 0;
    int32_t preFrame = 0;

    void _start(CharaField* parentMC);
    void _remove() {}
    void play_loop();
    void setAttack(int32_t typeNo, int32_t criticalFlg);

    std::string className() const override { return "Shujinkou"; }
    nlohmann::json fields() const override;
};

}  // namespace urno
