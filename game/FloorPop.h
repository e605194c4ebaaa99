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
// (dimmed while the gold is short) and a close button.
class FloorPop : public rt::MovieClip {
public:
    explicit FloorPop(const rt::Symbols& symbols);
    ~FloorPop() override;

    static constexpr int32_t FAIL_DISP_CNT_MAX = 12;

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
    GameScene* parentMC_ = nullptr;
    rt::ListenerHandle closeH_, buyH_;
};

}  // namespace urno
