#pragma once
#include <cstdint>

#include <nlohmann/json.hpp>

#include "runtime/display/MovieClip.h"

namespace urno {

class CharaField;

// A hero of the fever party: marches in from the left, keeps near its
// station while swaying with the stage's scroll, and runs off at the end.
class YushaMC : public rt::MovieClip {
public:
    YushaMC(const rt::Symbols& symbols, CharaField* parentMC, int32_t myNumber);

    static constexpr int32_t YUSHA_TYPE_NUM = 23;
    static constexpr int32_t SPEED_X = 10;
    static constexpr int32_t FEVER_CH_LOOK = 1;  // the hero's own fever figure; never in the party
    static constexpr double OUT_X = 640;         // running off, gone past this

    CharaField* parentMC;
    int32_t myNumber;
    int32_t stat = 0;  // 0 absent, 1 marching in, 2 at its station, 3 running off
    rt::MovieClipPtr inner_mc;
    int32_t lookNo = -1;  // the look now worn
    int32_t stdX = 0, stdY = 0;
    int32_t stdXbarake = 20;
    double barakeSpeedX = 0.5;
    double barakeSpeedY = 0;
    double kaifukuY = 0.9;
    int32_t moveYStartFlg = 0;

    void _set();
    void startGame();
    void endGame() { stat = 3; }
    void moveUp();
    void moveDown();
    void play_loop();
    void _del();
    bool _isActive() const { return stat != 0; }

    std::string className() const override { return "YushaMC"; }
    nlohmann::json fields() const override;

private:
    void startMoveY(double speed);
};

}  // namespace urno
