/*
 * Draws a background from two bitmaps that share one picture. At rest only copy 0 shows; the first
 * scroll in either direction makes both visible, and they stay so until _reset. Changing the
 * picture leaves positions and visibility as they are.
 */
#include "game/Haikei.h"

#include <string>

#include "game/FieldArt.h"
#include "runtime/display/Fields.h"

namespace urno {

Haikei::Haikei(const rt::Symbols& symbols) : rt::MovieClip(symbols) {
    // Whatever the layout drew here is only a stand-in for the two copies.
    removeChildren();
    for (size_t i = 0; i < haikeiArray.size(); ++i) {
        haikeiArray[i] = std::make_shared<rt::Bitmap>();
        haikeiArray[i]->name = "haikeiArray" + std::to_string(i);
        addChild(haikeiArray[i]);
    }
    setPicture("IMG_Haikei");
    _reset();
}

void Haikei::setPicture(const std::string& name) {
    auto bd = FieldArt::picture(symbols(), name);
    // Without the library picture a plain opaque block takes its place, so both copies still have
    // something to draw.
    if (!bd) bd = rt::BitmapData::solid(STAGE_WIDTH, 500, 0xFF3A5A3A);
    for (auto& b : haikeiArray) b->bitmapData = bd;
}

void Haikei::setBossMode() {
    setPicture("IMG_Haikei2");
}

void Haikei::scrollX(int32_t moveX) {
    for (auto& b : haikeiArray) {
        b->visible = true;
        b->x += moveX;
        // A copy that has left on one side re-enters on the other. With moveX -10 from rest, after
        // 54 calls copy 0 reaches -640 and jumps to 640 while copy 1 stands at 0, so they meet
        // edge to edge.
        if (moveX < 0 && b->x <= -STAGE_WIDTH) b->x = STAGE_WIDTH;
        if (moveX > 0 && b->x >= STAGE_WIDTH) b->x = -STAGE_WIDTH;
    }
}

void Haikei::scrollY(int32_t moveY) {
    for (auto& b : haikeiArray) {
        b->visible = true;
        b->y += moveY;
    }
}

void Haikei::_reset() {
    for (size_t i = 0; i < haikeiArray.size(); ++i) {
        // Copy 0 rests at -100 and copy 1 at 540, one STAGE_WIDTH apart.
        haikeiArray[i]->x = START_X + STAGE_WIDTH * static_cast<double>(i);
        haikeiArray[i]->y = 0;
        haikeiArray[i]->visible = i == 0;
    }
}

nlohmann::json Haikei::fields() const {
    // Not printed: the two background bitmaps: the picture shows them.
    URNO_NOT_PRINTED(haikeiArray);
    return URNO_FIELDS(STAGE_WIDTH, STAGE_HEIGHT);
}

}  // namespace urno
