#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"

namespace urno {

class Floor;

// One production device of a floor row: whole, smashed by a hero, whole
// again after a while, then ready to be smashed anew. Pure display: the
// floor earns its gold per second whatever the devices show.
class Souchi : public rt::MovieClip {
public:
    Souchi(const rt::Symbols& symbols, Floor* parentMC, int32_t myNumber,
           std::vector<std::shared_ptr<rt::BitmapData>> bitmapArray);

    static constexpr int32_t DISP_CNT_MAX = 96;  // frames a device stays smashed
    static constexpr int32_t REST_CNT_MAX = 12;  // then whole but resting

    int32_t stat = 0;  // 0 hidden, 1 standing, 2 smashed, 3 whole again but resting
    int32_t myNumber;
    int32_t dispCnt = 0;
    std::vector<std::shared_ptr<rt::BitmapData>> bitmapDataArray;
    int32_t pictureNo = 0;  // which picture shows

    void _set();
    void _del();
    void play_loop();
    bool _break();
    int32_t getIndex() const { return myNumber; }

    std::string className() const override { return "Souchi"; }
    nlohmann::json fields() const override;

private:
    void showPicture(int32_t k);
    std::shared_ptr<rt::Bitmap> bm_;
};

}  // namespace urno
