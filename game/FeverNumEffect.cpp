#include "game/FeverNumEffect.h"

#include <string>

#include "game/FieldArt.h"

namespace urno {

FeverNumEffect::FeverNumEffect(std::shared_ptr<rt::BitmapData> bitmapData) {
    FieldArt::bind(*this, "FeverNumEffect");
    mouseEnabled = false;
    mouseChildren = false;
    num_text = FieldArt::textChild(this, "num_text");
    if (!num_text) {
        num_text = std::make_shared<rt::TextField>();
        num_text->name = "num_text";
        addChild(num_text);
    }
    // The coin sits under the text.
    auto coin = std::make_shared<rt::Bitmap>(std::move(bitmapData));
    coin->mouseEnabled = false;
    FieldArt::centre(*coin);
    coin->y += COIN_OFFSET_Y;
    addChildAt(coin, 0);
    visible = false;
}

void FeverNumEffect::_set(int32_t posX, int32_t posY, int32_t num) {
    stat = 1;
    visible = true;
    alpha = 1;
    x = posX;
    y = posY;
    num_text->setText(std::to_string(num) + "G");
    cnt = 0;
}

void FeverNumEffect::_del() {
    stat = 0;
    visible = false;
    x = 5000;
}

void FeverNumEffect::play_loop() {
    if (stat == 0) return;
    if (cnt <= OPAQUE_CNT)
        ++cnt;
    else
        alpha -= 0.05;
    y -= RISE;
    if (alpha <= 0.05) _del();
}

}  // namespace urno
