#pragma once
#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"

namespace urno {

class CharaField;

// A coin released by a strike: it jumps out of the pot, drops to the floor
// line of the field and glides by fifths to the gold counter, where it hands
// its gold to the field.
class MainCoinEffect : public rt::MovieClip {
public:
    MainCoinEffect(const rt::Symbols& symbols, CharaField* parentMC, std::shared_ptr<rt::BitmapData> bitmapData);

    static constexpr int32_t SPEEDY_STD = -15;
    static constexpr int32_t SPEEDX_STD = 5;
    // Closest a glide step may still be to count as arrived.
    static constexpr double ARRIVE_STEP = 3;

    CharaField* parentMC;
    int32_t stat = 0;  // 0 idle, 1 flying, 2 gliding to the counter
    int32_t cnt = 0;
    double g = 1;
    double v0 = SPEEDY_STD, speedY = SPEEDY_STD, speedX = SPEEDX_STD;
    int32_t COIN_GATHER_POSX, COIN_GATHER_POSY;  // this coin's target
    double price = 0;

    void _set(double price);
    void _del();
    void play_loop();
    bool _isActive() const { return stat != 0; }

    std::string className() const override { return "MainCoinEffect"; }
    nlohmann::json fields() const override;

private:
    std::shared_ptr<rt::Bitmap> bmp_;
};

}  // namespace urno
