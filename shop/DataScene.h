#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/GamePro.h"
#include "shop/BarScene.h"

namespace rt {
class Sprite;
class TextField;
}  // namespace rt

namespace urno {

class TransferPop;

// The statistics screen: the player's level and title (from the highest open
// floor) and seven running statistics refreshed every frame, with the info
// bar, the menu bar and its news marks, and a rectangle banner.
class DataScene : public BarScene {
public:
    DataScene(int32_t sceneNo, Main& parentMC);

    void _start() override;
    void play_loop() override;
    void _remove() override;
    void startAd() override;

    int32_t chLv = 0;
    std::array<std::string, GamePro::FLOOR_NUM_MAX> shougouArray;
    int32_t shopInfoFlg = 0;
    static constexpr int32_t RECT_AD_RELOAD_SEC = 120;

    std::shared_ptr<rt::TextField> chLv_text, shougou_text;
    std::shared_ptr<rt::DisplayObjectContainer> data_board;
    rt::DisplayObjectPtr data_logo, dummy_ad;

    // データ引き継ぎ: the row's middle button and its popup.
    rt::MovieClipPtr transfer_btn;
    std::shared_ptr<TransferPop> transfer_pop;
    // The settings: the left button of the row below the notice board, and
    // the popup it opens.
    rt::MovieClipPtr settei_btn;
    std::shared_ptr<class SettingsPop> settings_pop;
    void openSettingsPop();
    void closeSettingsPop();
    int coversIndex() const;
    rt::MovieClipPtr rowButton(int slot, const std::string& name, const std::string& label);
    // 「まえのデータにもどす」 and its popup, only while the store keeps a save from before an import.
    rt::MovieClipPtr undo_btn;
    std::shared_ptr<class UndoPop> undo_pop;

    std::string className() const override { return "DataScene"; }
    nlohmann::json fields() const override;

private:
    void reloadData();
    void shopInfoCheck();
    void _shop_btn();
    void makeSettings();

    std::vector<std::shared_ptr<rt::TextField>> statTexts_;  // in ShopPro::statisticTexts order
};

}  // namespace urno
