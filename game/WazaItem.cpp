/*
 * Carries one dropped item from toss to removal: _set picks its frame and hands the motion to
 * FieldArt, and play_loop continues the fall only while stat is 1.
 */
#include "game/WazaItem.h"

#include "game/CharaField.h"
#include "game/FieldArt.h"
#include "runtime/display/Fields.h"

namespace urno {

WazaItem::WazaItem(const rt::Symbols& symbols, CharaField* p) : rt::MovieClip(symbols), parentMC(p) {
    FieldArt::bind(*this, "WazaItem");
    visible = false;
}

void WazaItem::_set(int32_t t) {
    typeNo = t;
    gotoAndStop(t + 1);
    FieldArt::toss(*this);
}

// Zero stat is also what stops play_loop from moving the parked clip.
void WazaItem::_del() {
    stat = 0;
    visible = false;
    x = -5000;
}

void WazaItem::play_loop() {
    if (stat != 1) return;
    FieldArt::fall(*this, CharaField::FIELD_HEIGHT - 150);
}

nlohmann::json WazaItem::fields() const {
    // Not printed: the parent.
    URNO_NOT_PRINTED(parentMC);
    return URNO_FIELDS(stat, cnt, g, typeNo, v0, speedY, speedX);
}

}  // namespace urno
