#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/display/Event.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"

namespace urno {

class CharaFieldHost;

// The fever result: reveals line by line how many pots of each kind broke,
// the points, a new-best mark, the payout formula and the gold, then the
// close button. The 300 x 250 banner sits in it while it is open.
class ResultPop : public rt::MovieClip {
public:
    explicit ResultPop(const rt::Symbols& symbols);
    ~ResultPop() override;

    static constexpr int32_t FRAME_RATE = 24;
    static constexpr int32_t URNO_TYPE_NUM = 4;
    static constexpr int32_t AD_RELOAD_SEC = 120;

    int32_t stat = 0;     // 0 closed, 1 open
    int32_t dispFlg = 0;  // step of the reveal, 0..10
    int32_t dispCnt = 0;
    std::vector<int32_t> urnoNumArray;
    std::vector<int32_t> urnoTypePointArray;
    double mps = 0;
    double feverTotalMoney = 0;
    int32_t updateFlg = 0;
    std::string urnoMoneyStr, feverTotalMoneyStr;

    // Laid-out children.
    std::array<std::shared_ptr<rt::TextField>, URNO_TYPE_NUM> urnoNum_text;  // urnoNum_text, urnoNum_text2..4
    std::shared_ptr<rt::TextField> urnoMoney_text, shiki_text, totalMoney_text;
    rt::MovieClipPtr update_mark, close_btn, dummy_ad, waku5;

    void _set(CharaFieldHost* parentMC);
    void setAd();
    void _open(const std::vector<int32_t>& urnoNumArray, const std::vector<int32_t>& urnoTypePointArray, double mps,
               double feverTotalMoney, int32_t updateFlg);
    void play_loop();
    void _close();
    void _remove() { _close(); }
    void _close_btn(rt::Event& e);
    void startAd();
    void stopAd();

    // The texts as the popup writes them.
    static std::string countLine(int32_t point, int32_t num);
    static std::string shikiText(const std::string& urnoMoneyStr, double mps);
    static std::string totalText(double feverTotalMoney);

    CharaFieldHost* parentMC = nullptr;

    std::string className() const override { return "ResultPop"; }
    nlohmann::json fields() const override;

private:
    void writeResultTexts();
    void hideResultLines();
    bool waited(int32_t n);
    void reveal(rt::DisplayObject* obj, const char* sound);
    void playSE(const char* name);
    rt::ListenerHandle closeHandle_;
};

}  // namespace urno
