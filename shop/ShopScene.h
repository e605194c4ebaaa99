#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/GamePro.h"
#include "runtime/display/ClassRegistry.h"
#include "shop/BarScene.h"

namespace urno {

class YScroll;
class ShopMain;
class ShopFloor;
class ItemPop;
class MainItemPop;
class LinePop;

// The item shop: a scrolling column of the four main items (on `chara_field`)
// and one row of three floor items per shown floor. A tap on an icon opens
// its purchase popup, which buys through this screen. The screen also marks
// newly unlocked items "NEW" (turning their news state 1 into 2), notices a
// fever that can be started, and carries the info bar, the menu bar, the
// review button and the messenger invite popup.
class ShopScene : public BarScene {
public:
    ShopScene(int32_t sceneNo, Main& parentMC);
    ~ShopScene() override;

    // Binds the shop's laid-out classes to their symbols. Once, before Main
    // starts.
    static void registerScene(rt::ClassRegistry& reg);

    // ---- Scene ----
    void _start() override;
    void play_loop() override;
    void _remove() override;
    void startAd() override;

    // ---- Offered to the purchase popups ----
    bool buyFloorItem(int32_t floorNo, int32_t itemNo, double itemPrice);
    bool buyMainItem(int32_t itemNo, double itemPrice);
    void reloadItemIcon();
    void closeItemPop();
    void closeMainItemPop();
    static constexpr const std::array<int32_t, GamePro::FLOOR_ITEM_MAX>& FLOOR_ITEM_MAGNI = GamePro::FLOOR_ITEM_MAGNI;
    static constexpr const std::array<int32_t, GamePro::FLOOR_ITEM_MAX>& FLOOR_ITEM_UNLOCK_NUM =
        GamePro::FLOOR_ITEM_UNLOCK_NUM;
    static constexpr const std::array<int32_t, GamePro::MAIN_ITEM_MAX>& MAIN_ITEM_MAGNI = GamePro::MAIN_ITEM_MAGNI;
    static constexpr const std::array<int32_t, GamePro::MAIN_ITEM_MAX>& MAIN_ITEM_UNLOCK_NUM =
        GamePro::MAIN_ITEM_UNLOCK_NUM;

    void openItemPop(int32_t floorNo, int32_t itemNo, int32_t unlockFlg, int32_t buyFlg);
    void openMainItemPop(int32_t itemNo, int32_t unlockFlg, int32_t buyFlg);
    bool isUnlockItem(int32_t floorNo, int32_t itemNo) const;

    // ---- Fields ----
    int32_t FLOOR_NUM_MAX = GamePro::FLOOR_NUM_MAX;
    static constexpr int32_t MAIN_ITEM_MAX = GamePro::MAIN_ITEM_MAX;
    static constexpr int32_t FLOOR_ITEM_MAX = GamePro::FLOOR_ITEM_MAX;
    static constexpr int32_t CHARA_FIELD_HEIGHT = GamePro::CHARA_FIELD_HEIGHT;
    static constexpr int32_t FLOOR_HEIGHT = GamePro::FLOOR_HEIGHT;
    static constexpr int32_t MENU_BAR_HEIGHT = GamePro::MENU_BAR_HEIGHT;
    static constexpr int32_t INFO_BAR_HEIGHT = GamePro::INFO_BAR_HEIGHT;
    std::vector<std::shared_ptr<ShopFloor>> floorArray;
    std::unique_ptr<YScroll> yScroll;
    int32_t MAX_Y = 0, MIN_Y = 0;
    int32_t floorTapFlg = 0;
    int32_t floorTapY = 0;
    std::shared_ptr<LinePop> line_pop;

    // The layout's parts.
    std::shared_ptr<ShopMain> chara_field;
    std::shared_ptr<ItemPop> item_pop;
    std::shared_ptr<MainItemPop> mainItem_pop;

    // The main item icon i (0..3), or floor row f's icon j.
    std::shared_ptr<rt::MovieClip> mainItemIcon(int32_t i) const;
    std::shared_ptr<rt::MovieClip> floorItemIcon(int32_t floorNo, int32_t j) const;

    std::string className() const override { return "ShopScene"; }
    nlohmann::json fields() const override;

private:
    void checkNewMarks();
    void _mainItemDown(int32_t itemNo, const rt::Event& e);
    void _mainItemUp(int32_t itemNo, const rt::Event& e);
    void _floorItemDown(int32_t floorNo, int32_t itemNo, const rt::Event& e);
    void _floorItemUp(int32_t floorNo, int32_t itemNo, const rt::Event& e);
    bool releasedAsTap(const rt::Event& e);
    void _data_btn();
    void _review_btn();
    void _line_btn();
    void culcVisible();

    int32_t lineTapFlg_ = 0, lineTapY_ = 0;
};

}  // namespace urno
