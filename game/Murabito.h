#pragma once
#include <nlohmann/json.hpp>

#include "runtime/display/MovieClip.h"

namespace urno {

// The villager behind the pot. Frame 1 is the village look, frame 2 the
// boss-mode look; each holds an inner clip _in with four poses.
class Murabito : public rt::MovieClip {
public:
    static constexpr int32_t POSE_CHANCE = 72;  // one frame in this many changes the pose
    static constexpr int32_t POSE_NUM = 4;

    explicit Murabito(const rt::Symbols& symbols);
    void play_loop();

    std::string className() const override { return "Murabito"; }
};

}  // namespace urno
