#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/display/MovieClip.h"

namespace urno {

class Floor;
class Souchi;

// A hired hero on a floor row: stays a moment at a device of its beat,
// smashes it halfway through the stay, then walks to another standing
// device of its beat.
class FloorYushaMC : public rt::MovieClip {
public:
    FloorYushaMC(const rt::Symbols& symbols, Floor* parentMC, int32_t myNumber,
                 std::vector<std::shared_ptr<Souchi>> urnoArray);

    static constexpr int32_t YUSHA_TYPE_NUM = 23;  // looks "YushaMC_0" .. "YushaMC_22"
    static constexpr int32_t MOVE_SPEED = 3;

    int32_t stat = 0;  // 0 hidden, 1 working
    int32_t myNumber;
    std::vector<std::shared_ptr<Souchi>> urnoArray;
    int32_t urnoNum;
    int32_t nowUrnoNum = 0, nextUrnoNum = 0;
    int32_t moveStat = 0;  // 0 standing at a device, 1 walking
    int32_t mukiNo = 0;    // 0 up, 1 right, 2 down, 3 left
    int32_t stopCnt = 0, stopCntMax = 0;
    int32_t moveXCnt = 0, moveYCnt = 0;
    int32_t lookNo = 0;

    void _set();
    void _del();
    bool _isActive() const { return stat != 0; }
    void play_loop();
    int32_t getNextUrnoNum() const;

    void setMukiRandom();
    void setMukiUp();
    void setMukiRight();
    void setMukiDown();
    void setMukiLeft();
    void setMuki();

    std::string className() const override { return "FloorYushaMC"; }
    nlohmann::json fields() const override;

private:
    void standAt(const Souchi& s);
    Floor* parentMC_;
    rt::MovieClipPtr look_;
};

}  // namespace urno
