#pragma once

namespace urno {

// Binds the pot field's laid-out symbols to their classes (CharaField,
// Shujinkou, Murabito, Haikei, ResultPop), so a layout that places them
// builds the game's classes. Call once before such a layout is built.
void registerFieldClasses();

}  // namespace urno
