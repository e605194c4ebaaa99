#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "game/NumEffectBase.h"
#include "runtime/display/Bitmap.h"

namespace urno {

// The points of a fever pot, over a coin, rising and fading; the field
// moves it with the stage.
class FeverNumEffect : public NumEffectBase {
public:
    FeverNumEffect(const rt::Symbols& symbols, std::shared_ptr<rt::BitmapData> bitmapData);

    static constexpr int32_t OPAQUE_CNT = 8;  // fully opaque while cnt <= this
    static constexpr double RISE = 4;
    static constexpr double COIN_OFFSET_Y = 32;

    // Done, it also leaves the screen.
    void _del() override;

    std::string className() const override { return "FeverNumEffect"; }
};

}  // namespace urno
