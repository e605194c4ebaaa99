#pragma once
#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"

namespace urno {

// A small coin that rises and fades over a smashed device.
class CoinEffect : public rt::MovieClip {
public:
    CoinEffect(const rt::Symbols& symbols, rt::DisplayObjectContainer* parentMC, int32_t myNumber,
               std::shared_ptr<rt::BitmapData> bitmapData);

    static constexpr int32_t DISP_CNT_MAX = 24;
    int32_t stat = 0;  // 0 idle, 1 rising
    int32_t myNumber;
    int32_t dispCnt = 0;

    void _set();
    void _del();
    void play_loop();
    bool _isActive() const { return stat != 0; }

    std::string className() const override { return "CoinEffect"; }
    nlohmann::json fields() const override;
};

}  // namespace urno
