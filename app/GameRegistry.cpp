#include "app/GameRegistry.h"

#include "core/Main.h"
#include "game/GameScene.h"
#include "shop/DataScene.h"
#include "shop/ShopScene.h"

namespace urno {

void registerGame(rt::ClassRegistry& classes) {
    GameScene::registerScene(classes);
    ShopScene::registerScene(classes);
    DataScene::registerScene();
}

std::shared_ptr<rt::DisplayObject> launchRoot(rt::Runtime& runtime) {
    return Main::launch(runtime);
}

std::shared_ptr<rt::DisplayObject> currentScene() {
    if (Main* m = Main::getInstance()) return m->currentScene();
    return nullptr;
}

}  // namespace urno
