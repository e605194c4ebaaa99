/*
 * Changes pose at random: play_loop acts only when a draw from 1 to POSE_CHANCE gives 1, then
 * stops _in on a random frame, possibly the current one.
 */
#include "game/Murabito.h"

#include "core/MyUtil.h"
#include "game/FieldArt.h"

namespace urno {

Murabito::Murabito(const rt::Symbols& symbols) : rt::MovieClip(symbols) {
    FieldArt::bind(*this, "Murabito");
    mouseEnabled = false;
    mouseChildren = false;
}

void Murabito::play_loop() {
    if (MyUtil::xGetRandom(1, POSE_CHANCE) != 1) return;
    int32_t pose = MyUtil::xGetRandom(1, POSE_NUM);
    if (auto in = FieldArt::clipChild(this, "_in")) in->gotoAndStop(pose);
}

}  // namespace urno
