#pragma once
#include <memory>

#include "runtime/display/DisplayObject.h"

namespace urno {

// Binds the game's classes to their library symbols and the screens to
// Main's factories. Called once, before anything is created.
void registerGame();

// True once the game screen is part of the program.
bool gameScreenAvailable();

// What the runtime creates at launch: the root object, on the stage. Until
// the game screen exists this is the library's contact sheet.
std::shared_ptr<rt::DisplayObject> launchRoot();
// The current screen (the runner's @scene), if any.
std::shared_ptr<rt::DisplayObject> currentScene();

} // namespace urno
