#include "game/NumEffect.h"

#include <string>

#include "game/FieldArt.h"

namespace urno {

NumEffect::NumEffect() {
    FieldArt::bind(*this, "NumEffect");
    mouseEnabled = false;
    mouseChildren = false;
    num_text = FieldArt::textChild(this, "num_text");
    if (!num_text) {
        num_text = std::make_shared<rt::TextField>();
        num_text->name = "num_text";
        addChild(num_text);
    }
    visible = false;
}

void NumEffect::_set(int32_t posX, int32_t posY, int32_t num) {
    stat = 1;
    visible = true;
    alpha = 1;
    x = posX;
    y = posY;
    num_text->setText(std::to_string(num) + "G");
    cnt = 0;
}

void NumEffect::_del() {
    stat = 0;
    visible = false;
}

void NumEffect::play_loop() {
    if (stat == 0) return;
    if (cnt <= OPAQUE_CNT)
        ++cnt;
    else
        alpha -= 0.05;
    y -= RISE;
    if (alpha <= 0.05) _del();
}

}  // namespace urno
