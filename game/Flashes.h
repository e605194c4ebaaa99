#pragma once
#include <initializer_list>

#include "runtime/display/DisplayObjectContainer.h"

namespace urno {

// Fever time's sparkles and the pot breaks' bursts, drawn faint for players
// who asked for fewer flashes (the player's settings).
class Flashes {
public:
    Flashes() = delete;
    // How strong a softened flash is drawn.
    static constexpr float SOFT_ALPHA = 0.25f;
    // Softens the named children of `root` (those it has now), or puts them
    // back at full strength while the setting is off.
    static void soften(rt::DisplayObjectContainer* root, std::initializer_list<const char*> names);
};

}  // namespace urno
