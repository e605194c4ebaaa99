/*
 * Supplies Main with its concrete screens: launchRoot gives Main a registry to own, and the
 * overrides then build a screen as a shared object or pass an offline payment on to the banner.
 */
#include "app/GameRegistry.h"

#include "core/Main.h"
#include "game/AwayBanner.h"
#include "game/GameScene.h"
#include "shop/DataScene.h"
#include "shop/ShopScene.h"

namespace urno {

std::shared_ptr<Scene> GameRegistry::makeGameScene(Main& m) {
    return std::make_shared<GameScene>(1, m);
}

std::shared_ptr<Scene> GameRegistry::makeShopScene(Main& m) {
    return std::make_shared<ShopScene>(1, m);
}

std::shared_ptr<Scene> GameRegistry::makeDataScene(Main& m) {
    return std::make_shared<DataScene>(1, m);
}

void GameRegistry::timeMoneyNotice(Main& m, double awayMs, double paid) {
    AwayBanner::notify(m, awayMs, paid);
}

void registerGame(rt::ClassRegistry& classes) {
    GameScene::registerScene(classes);
    ShopScene::registerScene(classes);
}

std::shared_ptr<rt::DisplayObject> launchRoot(rt::Runtime& runtime) {
    return Main::launch(runtime, std::make_unique<GameRegistry>());
}

// Null while there is no Main, so it can be asked for before launch.
std::shared_ptr<rt::DisplayObject> currentScene() {
    if (Main* m = Main::getInstance()) return m->currentScene();
    return nullptr;
}

}  // namespace urno
