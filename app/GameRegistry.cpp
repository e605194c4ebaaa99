#include "app/GameRegistry.h"

#include "app/ContactSheetRoot.h"
#include "core/Main.h"
#include "runtime/app/Application.h"

#if __has_include("game/GameScene.h")
#include "game/GameScene.h"
#define URNO_HAS_GAME_SCENE 1
#endif
#if __has_include("shop/ShopScene.h")
#include "shop/ShopScene.h"
#define URNO_HAS_SHOP_SCENE 1
#endif
#if __has_include("shop/DataScene.h")
#include "shop/DataScene.h"
#define URNO_HAS_DATA_SCENE 1
#endif

namespace urno {

void registerGame() {
#ifdef URNO_HAS_GAME_SCENE
    GameScene::registerScene();
#endif
#ifdef URNO_HAS_SHOP_SCENE
    ShopScene::registerScene();
#endif
#ifdef URNO_HAS_DATA_SCENE
    DataScene::registerScene();
#endif
}

bool gameScreenAvailable() { return static_cast<bool>(Main::sceneFactories().game); }

std::shared_ptr<rt::DisplayObject> launchRoot() {
    if (gameScreenAvailable()) return Main::launch();
    auto sheet = std::make_shared<ContactSheetRoot>();
    rt::Application::instance().stage().addChild(sheet);
    return sheet;
}

std::shared_ptr<rt::DisplayObject> currentScene() {
    if (Main* m = Main::getInstance()) return m->currentScene();
    return nullptr;
}

} // namespace urno
