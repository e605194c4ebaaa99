/*
 * Switches the hero between rest and strike. setAttack picks the frame and pose, and play_loop
 * counts the strike down to frame 1; a new strike midway restarts the count.
 */
#include "game/Shujinkou.h"

#include "core/MyUtil.h"
#include "game/FieldArt.h"
#include "runtime/display/Fields.h"

namespace urno {

Shujinkou::Shujinkou(const rt::Symbols& symbols) : rt::MovieClip(symbols) {
    FieldArt::bind(*this, "Shujinkou");
}

void Shujinkou::_start(CharaField* p) {
    parentMC = p;
}

void Shujinkou::setAttack(int32_t typeNo, int32_t criticalFlg) {
    attackFlg = 1;
    attackCnt = 0;
    gotoAndStop(typeNo + 2);
    int32_t pose;
    if (criticalFlg == 1) {
        pose = FRAME_MAX;
    } else {
        // Normal strikes alternate between the two poses.
        pose = MyUtil::xGetRandom(1, 2);
        // After 1, a draw of 1 or 2 gives 2; after 2, it gives 1. Chance decides only after a
        // critical strike or at the start.
        if (pose == preFrame) ++pose;
        if (pose >= FRAME_MAX) pose = 1;
    }
    if (auto in = FieldArt::clipChild(this, "_in")) in->gotoAndStop(pose);
    preFrame = pose;
}

void Shujinkou::play_loop() {
    if (attackFlg != 1) return;
    // Eight calls hold the pose; the ninth returns to rest.
    if (attackCnt < ATTACK_CNT_MAX) {
        ++attackCnt;
        return;
    }
    attackCnt = 0;
    gotoAndStop(1);
    attackFlg = 0;
}

nlohmann::json Shujinkou::fields() const {
    // Not printed: the parent.
    URNO_NOT_PRINTED(parentMC);
    return URNO_FIELDS(attackCnt, attackFlg, preFrame);
}

}  // namespace urno
