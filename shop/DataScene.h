#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/GamePro.h"
#include "core/Scene.h"
#include "runtime/display/Event.h"
#include "shop/SceneBars.h"

namespace rt {
class TextField;
}
class MyFileObject;

namespace urno {

class Main;

// The statistics screen: the player's level and title (from the highest open
// floor) and seven running statistics refreshed every frame, with the info
// bar, the menu bar and its news marks, and a rectangle banner.
class DataScene : public Scene {
public:
    DataScene(int32_t sceneNo, Main& parentMC);
    ~DataScene() override;

    // Lets Main build this screen (sceneFactories().data).
    static void registerScene();

    void _start() override;
    void play_loop() override;
    void _remove() override;
    void reloadMoney() override;
    void reloadMps() override;
    void startAd() override;
    void stopAd() override;

    Main* parentMC;
    std::shared_ptr<::MyFileObject> so;
    int32_t sceneNo;
    int32_t stdX, stdY, displayWidth, displaynHeight, stageWidth, stageHeight;
    int32_t chLv = 0;
    std::array<std::string, GamePro::FLOOR_NUM_MAX> shougouArray;
    int32_t shopInfoFlg = 0;
    int32_t feverStat = 0;
    int32_t gameFlg = 0;
    static constexpr int32_t RECT_AD_RELOAD_SEC = 120;

    std::shared_ptr<rt::TextField> chLv_text, shougou_text;
    std::shared_ptr<rt::DisplayObjectContainer> data_board, info_bar, menu_bar;
    rt::DisplayObjectPtr data_logo, dummy_ad, culc_mc, loading, kakushi_left, kakushi_right;

    Main& main() const { return *parentMC; }
    std::string className() const override { return "DataScene"; }
    nlohmann::json fields() const override;

private:
    void listenOn(const rt::DisplayObjectPtr& obj, const char* type, rt::EventHandler h);
    void reloadData();
    void shopInfoCheck();
    void _shop_btn();

    SceneBars bars_;
    std::vector<std::shared_ptr<rt::TextField>> statTexts_;  // in ShopPro::statisticTexts order
    std::vector<rt::ListenerHandle> handles_;
};

}  // namespace urno
