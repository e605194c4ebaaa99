#pragma once

#include "runtime/display/ClassRegistry.h"

namespace urno {

// Binds the pot field's laid-out symbols to their classes (CharaField,
// Shujinkou, Murabito, Haikei, ResultPop), so a layout that places them
// builds the game's classes. Call once before such a layout is built.
void registerFieldClasses(rt::ClassRegistry& registry);

}  // namespace urno
