/*
 * Puts plain rectangles in place of the game's art and drives the real scene code through its
 * early states, so that a test can begin at the state it needs. addScreenArt fills the library and
 * SetUp registers the scene class before a test launches the game. The helpers build on each
 * other: launch starts the program, start runs frames until the screen is live, playThroughOpening
 * leaves the opening, and finishTutorial carries the stage on to 5. They share the main object and
 * look the scene up anew, since a restart or the move to boss mode replaces it.
 */
#pragma once
// A whole game on the stage, launched by Main in a fresh private folder on a
// virtual clock, with a small library of its own: just the frames, children
// and sizes the game screen relies on.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/CharaField.h"
#include "game/CoinEffect.h"
#include "game/Floor.h"
#include "game/FloorBtn.h"
#include "game/FloorPop.h"
#include "game/FloorYushaMC.h"
#include "game/GameScene.h"
#include "game/HelpPop.h"
#include "game/InfoBar.h"
#include "game/OpPop.h"
#include "game/Souchi.h"
#include "game/TutoPop.h"
#include "game/YScroll.h"
#include "runtime/app/Runtime.h"
#include "runtime/library/Library.h"
#include "tests/common/GameTestEnv.h"
#include "tests/game/GameScreenHost.h"

namespace gamescreen {

using namespace urno;

using urnotest::clip;
using urnotest::K;
using urnotest::place;
using urnotest::rect;
using urnotest::text;

// The tests rely on these child names, sizes and frame counts, such as start_btn, the 226 unit
// rows and film frame 479, so both sides must change together.
inline void addScreenArt(rt::Library& lib) {
    auto solid = [&](const std::string& name, int w, int h, bool centred) {
        rt::PictureDef p;
        p.page = std::make_shared<rt::PixelBuffer>(w, h, 0xFF808080u);
        p.w = w;
        p.h = h;
        // A centred picture is drawn around its position: the 16 x 16 coin gets its origin at 8,
        // 8. The row backgrounds keep the default origin.
        if (centred) {
            p.originX = w / 2.0;
            p.originY = h / 2.0;
        }
        lib.addPicture(name, p);
    };
    solid("IMG_Coin", 16, 16, true);
    for (int k = 0; k < 4; ++k) solid("IMG_Open" + std::to_string(k), 840, 226, false);
    // Fourteen floors, not eleven, because the same library serves boss mode, whose scene builds
    // 14 rows.
    for (int f = 0; f < 14; ++f) {
        solid("IMG_FloorHaikei" + std::to_string(f), 840, 226, false);
        for (int k = 0; k < 3; ++k) solid("IMG_Souchi" + std::to_string(f) + "_" + std::to_string(k), 50, 50, true);
    }
    lib.addClip("Btn", clip(1, {rect(1, "hit", 80, 60)}));
    lib.addClip("Mark", clip(1, {rect(1, "m", 10, 10)}));
    lib.addClip("MenuBtn",
                clip(1, {rect(1, "hit", 200, 200), place(2, "Mark", "select_mark"), place(3, "Mark", "info_mark")}));
    lib.addClip("MenuBar", clip(1, {place(1, "MenuBtn", "game_btn", 0, 0), place(2, "MenuBtn", "shop_btn", 220, 0),
                                    place(3, "MenuBtn", "data_btn", 440, 0)}));
    lib.addClip("InfoBarIn", clip(1, {rect(1, "bg", 640, 80), text(2, "money_text"), text(3, "mps_text", 300, 0),
                                      place(4, "Btn", "p_btn", 560, 0), place(5, "Btn", "jisha_icon", 480, 0)}));
    lib.addClip("InfoBar", clip(30, {place(1, "InfoBarIn", "_in")}, {{1, {{K::Stop}}}, {20, {{K::Stop}}}}));
    lib.addClip("SoundBtn", clip(2, {rect(1, "hit", 60, 60)}, {{1, {{K::Stop}}}}));
    // A 640 x 1136 screen shows y from -88 to 1048. The cover runs from -100 to 1060, so it hides
    // the extra strips above and below the 960 unit layout too.
    lib.addClip("Cover", clip(1, {rect(1, "c", 640, 1160, 0, -100)}));
    lib.addClip("Ptr", clip(4, {rect(1, "p", 40, 40)}));
    // Frame 1 stops and hides the clip, so a logo rests unseen until it is sent on to frame 2.
    // Frame 27 moves it out to x 5000.
    lib.addClip("Logo", clip(30, {rect(1, "l", 640, 100)},
                             {{1, {{K::Stop}, {K::Hide}}}, {2, {{K::Show}}}, {27, {{K::SetX, 5000}}}}));
    lib.addClip("TitleEff",
                clip(18, {rect(1, "t", 640, 200)},
                     {{1, {{K::Stop}, {K::Hide}}}, {2, {{K::Show}}}, {18, {{K::SetX, 5000}, {K::Remove}}}}));
    lib.addClip("CharaField", clip(1, {rect(1, "bg", 640, 500)}));
    lib.addClip("ResultPop", clip(1, {rect(1, "bg", 640, 960)}));
    lib.addClip("FloorIcon", clip(14, {place(1, "Mark", "fuka_mark")}, {{1, {{K::Stop}}}}));
    lib.addClip("UpEff", clip(10, {rect(1, "u", 50, 50)}, {{1, {{K::Stop}, {K::Hide}}}, {2, {{K::Show}}}}));
    lib.addClip("FloorPop", clip(1, {rect(1, "bg", 640, 1160, 0, -100), text(2, "name_text"),
                                     place(3, "Mark", "lv_label"), text(4, "lv_text"), place(5, "Mark", "seisan_label"),
                                     text(6, "seisan_text"), text(7, "price_text", 100, 500),
                                     place(8, "Btn", "buy_btn", 300, 600), place(9, "Btn", "close_btn", 500, 200),
                                     place(10, "FloorIcon", "floor_icon"), place(11, "UpEff", "up_eff")}));
    lib.addClip("OpMC", clip(479, {rect(1, "story", 640, 960)}));
    lib.addClip("OpPop", clip(1, {rect(1, "bg", 640, 1160, 0, -100), place(2, "OpMC", "op_mc"),
                                  place(3, "Btn", "skip_btn", 500, 20), place(4, "Btn", "start_btn", 280, 800)}));
    // Five frames because the tutorial uses frame 1 for stage 0 and frame 5 for stage 4.
    lib.addClip("TutoPop", clip(5, {rect(1, "bg", 640, 960), place(2, "Btn", "close_btn", 280, 800)}));
    lib.addClip("HelpPop", clip(1, {rect(1, "bg", 640, 960), place(2, "Btn", "close_btn", 280, 800)}));
    lib.addClip("Floor",
                clip(1, {rect(1, "info_bar", 300, 30, 6, 192), rect(2, "info_bar2", 260, 30, 370, 192),
                         text(3, "info_text1", 16, 194), text(4, "info_text2", 366, 194), text(5, "num_text", 8, 6)}));
    // The hit area is centred on the button's origin. Placed at x 320 and 113 below a row's top,
    // it covers exactly that row, 640 x 226.
    lib.addClip("FloorBtn", clip(1, {rect(1, "hit", 640, 226, -320, -113)}));
    // The popups are parked at x 5000, beyond the right edge; an open one stands at x 0, which the
    // tests check along with stat.
    lib.addClip(
        "GameSceneMC",
        clip(1, {place(1, "CharaField", "chara_field", 0, 0), place(2, "InfoBar", "info_bar"),
                 place(3, "MenuBar", "menu_bar", 0, 760), place(4, "SoundBtn", "sound_btn", 20, 100),
                 place(5, "Btn", "help_btn", 560, 100), place(6, "FloorPop", "floor_pop", 5000, 0),
                 place(7, "ResultPop", "result_pop", 5000, 0), place(8, "OpPop", "op_pop", 5000, 0),
                 place(9, "TutoPop", "tuto_pop", 5000, 0), place(10, "HelpPop", "help_pop", 5000, 0),
                 place(11, "Ptr", "tuto_mc1", 300, 250), place(12, "Ptr", "tuto_mc2", 300, 600),
                 place(13, "Logo", "feverStart_logo"), place(14, "Logo", "feverEnd_logo"),
                 place(15, "TitleEff", "title_eff"), place(16, "Cover", "culc_mc"), place(17, "Cover", "loading"),
                 rect(18, "kakushi_left", 10, 1160, -10, -100), rect(19, "kakushi_right", 10, 1160, 640, -100)}));
}

class GameFixture : public ::testing::Test, protected urnotest::GameTestEnv {
protected:
    void SetUp() override {
        dir = urnotest::freshDir("gamescreen");
        resetWorld();
        addScreenArt(runtime.library());
        urno::GameScene::registerScene(runtime.classes());
    }
    void TearDown() override {
        main.reset();
        cleanUp();
    }

    // Launches the game on a device screen of w x h pixels; `before` may
    // prepare the saved state (the store is open by then).
    void launch(int w = 640, int h = 1136) { launchGame(w, h, std::make_unique<urnotest::GameScreenHost>()); }
    // A second run of the application on the same folder.
    void relaunch(int w = 640, int h = 1136) {
        // This replaces the running game, so scene references taken earlier must be fetched again.
        // Unlike start(), relaunch does not wait for gameFlg.
        restartApplication();
        launch(w, h);
    }
    // Launches and waits until the game screen has started.
    void start(int w = 640, int h = 1136) {
        launch(w, h);
        // The limit of 40 frames keeps a screen that does not come up from hanging the run; the
        // assertion below then reports it.
        for (int i = 0; i < 40 && scene().gameFlg == 0; ++i) frames(1);
        ASSERT_EQ(scene().gameFlg, 1);
    }
    // The reference stays good only as long as main holds this scene. The cast gives null for
    // another scene type, so call it while the game screen is up.
    urno::GameScene& scene() { return *std::dynamic_pointer_cast<urno::GameScene>(main->gameScene); }
    // Presses through the opening and its start button, as a player would.
    void playThroughOpening() {
        auto& op = *scene().op_pop;
        // The film halts at its still pictures until it is pressed, so each wait is answered at
        // once. The 2000 frames leave ample room for the 479 frame film.
        for (int i = 0; i < 2000 && !op.start_btn->visible; ++i) {
            frames(1);
            if (op.waitFlg == 1) op._op_mc_down();
        }
        ASSERT_TRUE(op.start_btn->visible);
        op._start_btn();
    }
    // Moves the game past the tutorial by its own steps.
    void finishTutorial() {
        // Separate ifs, not else-ifs: each step moves tutoFlg on and so lets the next one run, and
        // a game already at a later stage joins in there. Going through stage 2 leaves one device
        // on floor 0, which later counts include.
        auto& s = scene();
        if (main->tutoFlg == 0) s.tuto_pop->_close_btn();
        if (main->tutoFlg == 1) {
            // Adding the difference sets the balance to exactly 15, whatever it was before; the
            // tap moves the stage on only from 15 G.
            main->addMoney(15 - main->money);
            s.mainTap();
        }
        if (main->tutoFlg == 2) {
            main->addMoney(15 - main->money);
            s.lvUpFloor(0);
        }
        // Stage 3 lasts 72 frames and gives way to stage 4 on the 73rd.
        if (main->tutoFlg == 3) frames(73);
        if (main->tutoFlg == 4) s.tuto_pop->_close_btn();
        ASSERT_EQ(main->tutoFlg, 5);
    }
};

}  // namespace gamescreen
