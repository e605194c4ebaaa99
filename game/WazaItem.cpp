#include "game/WazaItem.h"

#include "core/MyUtil.h"
#include "game/CharaField.h"
#include "game/FieldArt.h"
#include "runtime/display/Fields.h"

namespace urno {

WazaItem::WazaItem(CharaField* p) : parentMC(p) {
    FieldArt::bind(*this, "WazaItem");
    visible = false;
}

void WazaItem::_set(int32_t t) {
    typeNo = t;
    gotoAndStop(t + 1);
    stat = 1;
    visible = true;
    cnt = 0;
    v0 = MyUtil::xGetRandom(-200, -100) / 10.0;
    speedY = v0;
    g = 1.5;
    speedX = MyUtil::xGetRandom(-100, 100) / 10.0;
}

void WazaItem::_del() {
    stat = 0;
    visible = false;
    x = -5000;
}

void WazaItem::play_loop() {
    if (stat != 1) return;
    ++cnt;
    y += speedY;
    speedY = v0 + g * cnt;
    x += speedX;
    const double floorLine = CharaField::FIELD_HEIGHT - 150;
    if (y > floorLine) {
        y = floorLine;
        stat = 2;
    }
}

nlohmann::json WazaItem::fields() const {
    // Not printed: the parent.
    URNO_NOT_PRINTED(parentMC);
    return URNO_FIELDS(stat, cnt, g, typeNo, v0, speedY, speedX);
}

}  // namespace urno
