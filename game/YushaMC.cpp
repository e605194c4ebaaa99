/*
 * Moves one party figure through the phases held in stat. _set dresses it and starts the march,
 * startGame fixes its station where it then stands, and the inline endGame sends it off until
 * play_loop calls _del past OUT_X. play_loop does not end the march by itself, so startGame has to
 * come from outside.
 */
#include "game/YushaMC.h"

#include <algorithm>
#include <string>

#include "core/MyUtil.h"
#include "game/CharaField.h"
#include "game/FieldArt.h"
#include "runtime/base/Num.h"
#include "runtime/display/Fields.h"

namespace urno {

YushaMC::YushaMC(const rt::Symbols& symbols, CharaField* p, int32_t n)
    : rt::MovieClip(symbols), parentMC(p), myNumber(n) {
    // The placeholder look of the layout goes; a real one comes with _set.
    removeChildren();
    stat = 0;
    visible = false;
    mouseEnabled = false;
    mouseChildren = false;
}

void YushaMC::_set() {
    stat = 1;
    visible = true;
    int32_t look = MyUtil::xGetRandom(0, YUSHA_TYPE_NUM - 1);
    while (look == FEVER_CH_LOOK) look = MyUtil::xGetRandom(0, YUSHA_TYPE_NUM - 1);
    // _set may run again on the same clip, so the previous figure must leave first or two would be
    // drawn together.
    if (inner_mc) removeChild(inner_mc);
    inner_mc = FieldArt::newClip(symbols(), "YushaMC_R_" + std::to_string(look));
    inner_mc->name = "inner_mc";
    inner_mc->mouseEnabled = false;
    addChild(inner_mc);
    lookNo = look;
}

// The sway and the vertical pull both measure from this point, so call it once the figure has
// marched to its place.
void YushaMC::startGame() {
    stdX = rt::toInt32(x);
    stdY = rt::toInt32(y);
    stat = 2;
}

void YushaMC::startMoveY(double speed) {
    moveYStartFlg = 1;
    barakeSpeedY = speed;
    kaifukuY = MyUtil::xGetRandom(80, 90) / 100.0;
}

void YushaMC::moveUp() {
    startMoveY(10);
}
void YushaMC::moveDown() {
    startMoveY(-10);
}

void YushaMC::play_loop() {
    switch (stat) {
        case 1:
            x += SPEED_X;
            break;
        case 2: {
            if (MyUtil::xGetRandom(0, 24) == 0) barakeSpeedX = MyUtil::xGetRandom(-5, 5) / 10.0;
            const double lo = stdX - stdXbarake, hi = stdX + stdXbarake;
            if (x >= lo && x <= hi) x += barakeSpeedX;
            // The drift speed is not reversed at the edge: the figure waits there until a new draw
            // points inward.
            x = std::clamp(x, lo, hi);
            if (moveYStartFlg == 1) {
                barakeSpeedY *= kaifukuY;
                // From speed 10 with kaifukuY 0.8, the eighth step gives about 1.68, whose square
                // is under 4: that step is taken backwards and the flag clears. From the next
                // frame the pull towards stdY takes over.
                if (barakeSpeedY * barakeSpeedY < 4) {
                    barakeSpeedY = -barakeSpeedY;
                    moveYStartFlg = 0;
                }
            } else {
                // A tenth of the remaining gap each frame: 40 units away moves 4, so the return
                // slows as it nears.
                barakeSpeedY = (stdY - y) * 0.1;
            }
            y += barakeSpeedY;
            const double top = parentMC ? parentMC->scrollY + 200 : 200;
            y = std::clamp(y, top, top + 1000);
            break;
        }
        case 3:
            x += SPEED_X;
            if (x > OUT_X) _del();
            break;
        default:
            break;
    }
}

void YushaMC::_del() {
    stat = 0;
    visible = false;
}

nlohmann::json YushaMC::fields() const {
    // Not printed: the display objects, parent and listener handles: the picture shows them.
    URNO_NOT_PRINTED(parentMC, inner_mc);
    return URNO_FIELDS(myNumber, stat, YUSHA_TYPE_NUM, SPEED_X, stdX, stdY, stdXbarake, barakeSpeedX, barakeSpeedY,
                       kaifukuY, moveYStartFlg, lookNo);
}

}  // namespace urno
