/*
 * Shows a gold amount that drifts up and fades. _set places and restarts it, play_loop moves it
 * one frame at a time, and _del ends it by clearing stat, which makes later play_loop calls return
 * at once.
 */
#include "game/NumEffectBase.h"

#include "core/MyUtil.h"

#include "game/FieldArt.h"
#include "game/TextFit.h"

namespace urno {

NumEffectBase::NumEffectBase(const rt::Symbols& symbols, const std::string& symbol, int32_t opaqueCnt, double rise)
    : rt::MovieClip(symbols), opaqueCnt_(opaqueCnt), rise_(rise) {
    FieldArt::bind(*this, symbol);
    mouseEnabled = false;
    mouseChildren = false;
    num_text = FieldArt::textChild(this, "num_text");
    if (!num_text) {
        num_text = std::make_shared<rt::TextField>();
        num_text->setRasterizer(symbols.text());
        num_text->name = "num_text";
        addChild(num_text);
    }
}

void NumEffectBase::_set(int32_t posX, int32_t posY, int32_t num) {
    stat = 1;
    visible = true;
    alpha = 1;
    x = posX;
    y = posY;
    fitText(num_text, MyUtil::plainDigits(num) + "G");
    cnt = 0;
}

void NumEffectBase::_del() {
    stat = 0;
    visible = false;
}

void NumEffectBase::play_loop() {
    if (stat == 0) return;
    // With opaqueCnt_ 16, the first 17 calls after _set keep alpha at 1; the rise goes on through
    // the fade.
    if (cnt <= opaqueCnt_)
        ++cnt;
    else
        alpha -= 0.05;
    y -= rise_;
    if (alpha <= 0.05) _del();
}

}  // namespace urno
