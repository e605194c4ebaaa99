#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"

namespace urno {

class GameScene;

// The floor purchase popup: the floor's name, devices owned, gold per
// second of one device and the next device's price, with a buy button
// (dimmed while the gold is short) and a close button. Holding the buy
// button down buys again and again, as if tapped: slowly at first, faster
// after a second, until the finger lifts or leaves it or the gold runs out.
class FloorPop : public rt::MovieClip {
public:
    FloorPop();
    ~FloorPop() override;

    static constexpr int32_t FAIL_DISP_CNT_MAX = 12;
    // Frames of a held press: the first repeat, the slow pace, when the pace
    // quickens and the fast pace.
    static constexpr int32_t HOLD_FIRST = 12, HOLD_SLOW = 6, HOLD_FAST_FROM = 24, HOLD_FAST = 2;
    // True when a press held for `heldFrames` buys again on that frame.
    static bool holdBuysAt(int32_t heldFrames);

    int32_t stat = 0;
    int32_t floorNo = 0;
    double souchiPrice = 0;
    std::string floorName;
    int32_t failFlg = 0;
    int32_t failDispCnt = 0;
    int32_t PRICE_TEXT_STDX = 0, PRICE_TEXT_STDY = 0;
    int32_t preRndNum = 0;
    double shade = 0.4;
    int32_t levelUp = 0;
    rt::ColorTransform color_transform, color_transform2;  // dimmed, normal

    std::shared_ptr<rt::TextField> name_text, lv_text, seisan_text, price_text;
    rt::DisplayObjectPtr lv_label, seisan_label, buy_btn, close_btn;
    rt::MovieClipPtr floor_icon, up_eff;
    rt::DisplayObjectPtr fuka_mark;  // floor_icon.fuka_mark

    void _set(GameScene* parentMC);
    void _open(int32_t floorNo);
    void _close();
    void _remove() { _close(); }
    void _reload();
    void play_loop();
    void _close_btn();
    void _buy_btn();
    void setFailDisp();

    std::string className() const override { return "FloorPop"; }
    nlohmann::json fields() const override;

private:
    void placePriceText();
    void pressBuy();
    void stopHold() { holding_ = false; }
    GameScene* parentMC_ = nullptr;
    bool holding_ = false;
    int32_t heldFrames_ = 0;
    rt::ListenerHandle closeH_, buyH_, buyUpH_, buyOutH_, sleepH_;
};

}  // namespace urno
