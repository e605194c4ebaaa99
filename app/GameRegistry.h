#pragma once
#include <memory>

#include "runtime/display/DisplayObject.h"

namespace rt {
class ClassRegistry;
class Runtime;
}  // namespace rt

namespace urno {

// Binds the game's classes to their library symbols and the screens to
// Main's factories. Called once, before anything is created.
void registerGame(rt::ClassRegistry& classes);

// What the runtime creates at launch: the root object, on the stage.
std::shared_ptr<rt::DisplayObject> launchRoot(rt::Runtime& runtime);
// The current screen (the runner's @scene), if any.
std::shared_ptr<rt::DisplayObject> currentScene();

}  // namespace urno
