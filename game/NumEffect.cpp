/*
 * Starts hidden; nothing moves or shows until the base's _set.
 */
#include "game/NumEffect.h"

namespace urno {

NumEffect::NumEffect(const rt::Symbols& symbols) : NumEffectBase(symbols, "NumEffect", OPAQUE_CNT, RISE) {
    visible = false;
}

}  // namespace urno
