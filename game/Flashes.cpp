#include "game/Flashes.h"

#include "core/PlayerSettings.h"

namespace urno {

void Flashes::soften(rt::DisplayObjectContainer* root, std::initializer_list<const char*> names) {
    if (!root) return;
    // Full strength again once the player turns the setting off.
    const float a = PlayerSettings::current().fewer_flashes ? SOFT_ALPHA : 1.0f;
    for (const char* n : names)
        if (auto o = root->getChildByName(n); o && o->colorTransform.a != a) o->colorTransform.a = a;
}

}  // namespace urno
