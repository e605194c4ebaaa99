#pragma once
#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"

namespace urno {

// The gold a strike released, rising over the pot and fading.
class NumEffect : public rt::MovieClip {
public:
    NumEffect();

    static constexpr int32_t OPAQUE_CNT = 16;  // fully opaque while cnt <= this
    static constexpr double RISE = 3;

    std::shared_ptr<rt::TextField> num_text;
    int32_t stat = 0;
    int32_t cnt = 0;

    void _set(int32_t posX, int32_t posY, int32_t num);
    void _del();
    void play_loop();
    bool _isActive() const { return stat != 0; }

    std::string className() const override { return "NumEffect"; }
    nlohmann::json fields() const override { return {{"stat", stat}, {"cnt", cnt}}; }
};

}  // namespace urno
