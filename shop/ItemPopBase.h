#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"

namespace rt {
class TextField;
}

namespace urno {

class ShopScene;

// What the shop's two purchase popups (ItemPop for floor items, MainItemPop
// for main items) share: the texts and marks, the buy button's live tint,
// the shaking red price of a refused purchase, and buying through the
// screen. They differ in what they look up, what they say and how they buy.
class ItemPopBase : public rt::MovieClip {
public:
    ItemPopBase(const rt::Symbols& symbols, const std::string& symbol);
    ~ItemPopBase() override;

    ShopScene* parentMC = nullptr;
    int32_t stat = 0;
    int32_t itemNo = 0;
    int32_t unlockFlg = 0, buyFlg = 0;
    double itemPrice = 0;
    std::string itemName;
    int32_t failFlg = 0;
    int32_t failDispCnt = 0;
    static constexpr int32_t FAIL_DISP_CNT_MAX = 12;  // half a second
    int32_t PRICE_TEXT_STDX = 0, PRICE_TEXT_STDY = 0;
    int32_t preRndNum = 0;  // the last shake offset, kept between refusals
    double shade = 0.4;     // how much the buy button darkens while unaffordable

    static constexpr uint32_t PRICE_COLOR = 0xFFFFFF;
    static constexpr uint32_t FAIL_COLOR = 0xFF0000;

    // Binds the popup to the screen it buys through.
    void _set(ShopScene* parentMC);
    // Fills the texts and shows the marks.
    void _reload();
    void play_loop();
    void _close();
    void _remove() { _close(); }
    void setFailDisp();

    nlohmann::json fields() const override;

protected:
    // The popup is open on a new item: price text home and white, texts,
    // visible, buttons listened to.
    void openCommon(int32_t itemNo, int32_t unlockFlg, int32_t buyFlg, double itemPrice, std::string itemName);
    virtual std::string infoText() const = 0;
    virtual bool buyThroughScreen() = 0;
    virtual void closeThroughScreen() = 0;

    std::shared_ptr<rt::MovieClip> item_icon;
    std::shared_ptr<rt::TextField> name_text, info_text, price_text;
    rt::DisplayObjectPtr zumi_text, lock_mark, buy_btn, close_btn;

private:
    void _buy_btn();
    void _close_btn();
    void priceHome();
    void reloadTint();
    rt::ListenerHandle closeH_, buyH_;
};

}  // namespace urno
