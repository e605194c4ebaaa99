#pragma once
#include <memory>

#include "core/MainHost.h"
#include "runtime/display/DisplayObject.h"

namespace rt {
class ClassRegistry;
class Runtime;
}  // namespace rt

namespace urno {

// The game as the program launches it: the real screens, and the "while
// you were away" banner after an offline payment.
class GameRegistry : public MainHost {
public:
    std::shared_ptr<Scene> makeGameScene(Main& m) override;
    std::shared_ptr<Scene> makeShopScene(Main& m) override;
    std::shared_ptr<Scene> makeDataScene(Main& m) override;
    void timeMoneyNotice(Main& m, double awayMs, double paid) override;
};

// Binds the game's classes to their library symbols. Called once, before
// anything is created.
void registerGame(rt::ClassRegistry& classes);

// What the runtime creates at launch: the root object, on the stage, with
// the real screens.
std::shared_ptr<rt::DisplayObject> launchRoot(rt::Runtime& runtime);
// The current screen (the runner's @scene), if any.
std::shared_ptr<rt::DisplayObject> currentScene();

}  // namespace urno
