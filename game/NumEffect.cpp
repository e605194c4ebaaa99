/*
 * Hands the shared base its art, opaque time and rise speed, and starts hidden until _set shows
 * it.
 */
#include "game/NumEffect.h"

namespace urno {

NumEffect::NumEffect() : NumEffectBase("NumEffect", OPAQUE_CNT, RISE) {
    visible = false;
}

}  // namespace urno
