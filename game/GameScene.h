#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GamePro.h"
#include "core/GameState.h"
#include "core/Scene.h"
#include "game/CharaFieldHost.h"
#include "game/FeverTime.h"
#include "game/FeverTimeHost.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/ClassRegistry.h"
#include "runtime/display/MovieClip.h"

namespace urno {

class Main;
class CharaField;
class InfoBar;
class FloorPop;
class OpPop;
class TutoPop;
class HelpPop;
class Floor;
class FloorBtn;
class YScroll;

// The main play screen: the info bar, the pot field, the scrolling list of
// floor rows with their tap areas, the menu bar and the popups. Besides the
// layout and the input it carries the device purchases, the unlock news, the
// tutorial, the entry into boss mode and the per-frame dispatch of the fever
// time (whose steps FeverTime keeps).
class GameScene : public Scene, public CharaFieldHost, public FeverTimeHost {
public:
    GameScene(int32_t sceneNo, Main& main);
    ~GameScene() override;

    // Binds the screen's classes to their symbols. Once, before Main starts.
    static void registerScene(rt::ClassRegistry& reg);

    // MIN_Y of the scroller: how far the pot field may rise so that the last
    // row ends just above the menu bar.
    static int32_t computeMinY(int32_t floorNum, int32_t stdY, int32_t displaynHeight);

    // ---- Layout heights ----
    static constexpr int32_t CHARA_FIELD_HEIGHT = GamePro::CHARA_FIELD_HEIGHT;
    static constexpr int32_t FLOOR_HEIGHT = GamePro::FLOOR_HEIGHT;
    static constexpr int32_t MENU_BAR_HEIGHT = GamePro::MENU_BAR_HEIGHT;
    static constexpr int32_t INFO_BAR_HEIGHT = GamePro::INFO_BAR_HEIGHT;
    static constexpr int32_t TUTO_DISP_CNT_MAX = 72;
    static constexpr int32_t GOTO_BOSS_MODE_CNT_MAX = 72;

    // ---- Shared with Main ----
    Main* parentMC;
    int32_t displaynHeight, displayWidth, stageHeight, stageWidth, stdX, stdY;
    GameState::FloorInts& floorOpenFlgArray;
    GameState::FloorInts& souchiNumArray;
    GameState::FloorNumbers& floorMpsArray;
    GameState::MainItemInts& mainItemBuyFlgArray;

    // ---- State ----
    int32_t FLOOR_NUM_MAX = GamePro::FLOOR_NUM_MAX;
    int32_t MAX_Y = 0, MIN_Y = 0;
    int32_t gameFlg = 0;
    int32_t tutoDispCnt = 0;
    int32_t gotoBossModeFlg = 0, gotoBossModeCnt = 0;
    int32_t floorTapFlg = 0, floorTapY = 0;
    int32_t shopInfoFlg = 0;
    int32_t feverHelpDispFlg = 0;
    FeverTime feverTime;  // feverStat and the other fever fields

    // ---- Laid out ----
    std::shared_ptr<CharaField> chara_field;
    std::shared_ptr<InfoBar> info_bar;
    rt::MovieClipPtr menu_bar;
    rt::DisplayObjectPtr game_btn, shop_btn, data_btn;
    rt::MovieClipPtr sound_btn;
    rt::DisplayObjectPtr help_btn;
    std::shared_ptr<FloorPop> floor_pop;
    rt::DisplayObjectPtr result_pop;
    std::shared_ptr<OpPop> op_pop;
    std::shared_ptr<TutoPop> tuto_pop;
    std::shared_ptr<HelpPop> help_pop;
    rt::MovieClipPtr tuto_mc1, tuto_mc2;
    rt::DisplayObjectPtr feverStart_logo, feverEnd_logo;
    rt::MovieClipPtr title_eff;
    rt::DisplayObjectPtr culc_mc, loading, kakushi_left, kakushi_right;

    // ---- Made here ----
    std::vector<std::shared_ptr<Floor>> floorArray;
    std::vector<std::shared_ptr<FloorBtn>> floorBtnArray;
    std::unique_ptr<YScroll> yScroll;
    std::vector<std::shared_ptr<rt::BitmapData>> openAnimeBDArray;
    std::shared_ptr<rt::BitmapData> coinBD;

    // ---- Scene ----
    void _start() override;
    void play_loop() override;
    void _remove() override;
    void reloadMoney() override;
    void reloadMps() override;
    void startAd() override;
    void stopAd() override;
    void _onDeactivate() override;
    void _onActivate() override;

    // ---- For the parts inside the screen ----
    void mainTap() override;
    void addMoney(double price) override;
    void addTapMakeMoney(double price) override;
    bool lvUpFloor(int32_t f);
    void openNewFloor(int32_t f);
    void addFloorLv(int32_t f);
    void playSE(const std::string& name) override;

    void openOpPop();
    void closeOpPop();
    void dispTuto();
    void nextTuto();
    void openTutoPop(int32_t n);
    void closeTutoPop();
    void openHelpPop() override;
    void closeHelpPop();
    void openFloorPop(int32_t f);
    void closeFloorPop();
    void closeResultPop() override;
    void gotoBossMode();

    // Fever time (FeverTime does the work).
    void startFeverTime() override;
    void setJinariSound(int32_t flg) override;

    // ---- Controls ----
    void _game_btn();
    void _shop_btn();
    void _data_btn();
    void _help_btn();
    void _sound_btn();
    void _jisha_icon();
    void _p_btn();
    void _floorBtnDown(int32_t i, double stageY);
    void _floorBtnUp(int32_t i, double stageY);

    // ---- CharaFieldHost / FeverTimeHost ----
    std::shared_ptr<rt::BitmapData> getCoinBD() const override { return coinBD; }
    int32_t getStdY() const override { return stdY; }
    rt::Stage& fieldStage() const override;
    Main* feverGame() const override;
    void feverLockScroll() override;
    void feverUnlockScroll() override;
    void kakusuYushaAll() override;
    void dispYushaAll() override;
    bool isGotoBossMode() const override { return gotoBossModeFlg == 1; }
    int32_t getMaxY() const override { return MAX_Y; }

    // A row lies in the visible band (between the info bar and the menu bar).
    bool inBand(double rowY) const;

    std::string className() const override { return "GameScene"; }
    nlohmann::json fields() const override;

private:
    // Building the screen.
    void fitToScreenHeight();
    void loadPictures();
    void buildFloorRows();
    void buildFloorButtons();
    void stackLayers();
    void markGameButton();
    void makeScroller();
    void startCharaField(int32_t bossModeFlg);
    void openBoughtFloors();
    // Starting it.
    void listenToControls();
    void startOpeningOrMusic();
    // The frame.
    void advanceTutorial();
    void advanceFieldAndRows();
    void advanceBossModeSwitch();
    // A device bought.
    void unlockFloorItemSlot(size_t i);
    void startBossModeSwitch();
    void newsCheck();
    void updateVisibility();
    std::vector<rt::ListenerHandle> handles_;
};

}  // namespace urno
