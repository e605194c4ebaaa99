#pragma once
#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"

namespace urno {

// The points of a fever pot, over a coin, rising and fading; the field
// moves it with the stage.
class FeverNumEffect : public rt::MovieClip {
public:
    explicit FeverNumEffect(std::shared_ptr<rt::BitmapData> bitmapData);

    static constexpr int32_t OPAQUE_CNT = 8;  // fully opaque while cnt <= this
    static constexpr double RISE = 4;
    static constexpr double COIN_OFFSET_Y = 32;

    std::shared_ptr<rt::TextField> num_text;
    int32_t stat = 0;
    int32_t cnt = 0;

    void _set(int32_t posX, int32_t posY, int32_t num);
    void _del();
    void play_loop();
    bool _isActive() const { return stat != 0; }

    std::string className() const override { return "FeverNumEffect"; }
    nlohmann::json fields() const override { return {{"stat", stat}, {"cnt", cnt}}; }
};

}  // namespace urno
