/*
 * Gives the shop and data screen tests a running game they can tap and read. SetUp fills the
 * library and routes logged events and opened pages into two vectors; a test then calls launch(),
 * and after it toShop() or toData(), which step frames until the screen has started and the
 * offline earnings are paid. The references from shop() and data() may be used only while that
 * screen is up. Taps go through the stage as pointer events, and results are read back from text
 * fields, main's state and the two vectors. A derived fixture can swap the art by overriding
 * addArt().
 */
#pragma once
// The whole game on the stage (Main launched in a fresh private folder on a
// virtual clock) with a small library of its own: just the frames, children
// and sizes the shop and data screens rely on, and silent sounds so that
// what the screens play shows in the event log.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/app/Browser.h"
#include "runtime/app/EventLog.h"
#include "runtime/app/Runtime.h"
#include "runtime/audio/WavCodec.h"
#include "runtime/display/TextField.h"
#include "runtime/library/Library.h"
#include "shop/DataScene.h"
#include "shop/ItemPop.h"
#include "shop/LinePop.h"
#include "shop/MainItemPop.h"
#include "shop/ShopFloor.h"
#include "shop/ShopMain.h"
#include "shop/ShopScene.h"
#include "tests/common/GameTestEnv.h"

namespace shoptest {

using urnotest::clip;
using urnotest::K;
using urnotest::place;
using urnotest::rect;
using urnotest::text;

// The names given here are the ones the screens and tests look children up by, so renaming a
// placement breaks those lookups.
inline void addShopArt(rt::Library& lib) {
    lib.addClip("Btn", clip(1, {rect(1, "hit", 80, 60)}));
    lib.addClip("Mark", clip(1, {rect(1, "m", 10, 10)}));
    // Hides itself on its first frame, so a mark stays unseen until the screen's code makes it
    // visible.
    lib.addClip("HiddenMark", clip(1, {rect(1, "m", 10, 10)}, {{1, {{K::Stop}, {K::Hide}}}}));
    // Rests hidden on frame 1. Once played from frame 2 it shows, and frame 16 jumps back to 2, so
    // the loop runs without passing the hidden frame again.
    lib.addClip("NewMark", clip(16, {rect(1, "m", 40, 20)},
                                {{1, {{K::Stop}, {K::Hide}}}, {2, {{K::Show}}}, {16, {{K::GotoPlay, 2}}}}));
    // Takes four ids in a row starting at `id`; marks(3) uses 3 to 6, after the card at 1 and the
    // picture at 2.
    auto marks = [](int id) {
        return std::vector<rt::Placement>{
            place(id, "HiddenMark", "fuka_mark"), place(id + 1, "HiddenMark", "lock_mark"),
            place(id + 2, "HiddenMark", "zumi_mark"), place(id + 3, "NewMark", "new_mark", -18, -14)};
    };
    // The offset of -45 centres the 90 x 90 picture on its origin, so placing it at (80, 75) below
    // makes it span 35 to 125 across and 30 to 120 down. The stop on frame 1 keeps the clip from
    // running through its other frames by itself.
    lib.addClip("FloorItemPic", clip(3, {rect(1, "p", 90, 90, -45, -45)}, {{1, {{K::Stop}}}}));
    lib.addClip("MainItemPic", clip(4, {rect(1, "p", 90, 90, -45, -45)}, {{1, {{K::Stop}}}}));
    auto icon = std::vector<rt::Placement>{rect(1, "card", 160, 160), place(2, "FloorItemPic", "_in", 80, 75)};
    for (auto& m : marks(3)) icon.push_back(m);
    lib.addClip("FloorItemIcon", clip(14, icon, {{1, {{K::Stop}}}}));
    auto mainIcon = std::vector<rt::Placement>{rect(1, "card", 130, 130), place(2, "MainItemPic", "_in", 65, 60)};
    for (auto& m : marks(3)) mainIcon.push_back(m);
    lib.addClip("MainItemIcon", clip(4, mainIcon, {{1, {{K::Stop}}}}));
    lib.addClip("ShopMain", clip(1, {rect(1, "bg", 640, 500), place(2, "Mark", "shop_logo", 180, 104),
                                     place(3, "MainItemIcon", "item_icon0", 24, 244, 1),
                                     place(4, "MainItemIcon", "item_icon1", 178, 244, 2),
                                     place(5, "MainItemIcon", "item_icon2", 332, 244, 3),
                                     place(6, "MainItemIcon", "item_icon3", 486, 244, 4),
                                     place(7, "Btn", "review_btn", 24, 412), place(8, "Btn", "line_btn", 336, 412)}));
    lib.addClip("ShopFloor",
                clip(14,
                     {rect(1, "bg", 640, 226), place(2, "HiddenMark", "fuka_mark"), text(3, "num_text", 10, 8),
                      place(4, "FloorItemIcon", "item_icon0", 40, 58), place(5, "FloorItemIcon", "item_icon1", 240, 58),
                      place(6, "FloorItemIcon", "item_icon2", 440, 58)},
                     {{1, {{K::Stop}}}}));
    lib.addClip("ItemPopIcon", clip(14, {place(1, "FloorItemPic", "_in")}, {{1, {{K::Stop}}}}));
    lib.addClip("MainItemPopIcon", clip(4, {place(1, "MainItemPic", "_in")}, {{1, {{K::Stop}}}}));
    // Both item popups share this layout and differ just in the icon clip. The dim sheet runs from
    // -100 to 740 across and -100 to 1060 down, so it still covers a 640 x 1136 screen, whose
    // visible part runs from -88 to 1048.
    auto pop = [](const std::string& icon) {
        return clip(1, {rect(1, "dim", 840, 1160, -100, -100), place(2, icon, "item_icon", 320, 362),
                        text(3, "name_text", 70, 220), text(4, "info_text", 80, 456), text(5, "price_text", 100, 612),
                        text(6, "zumi_text", 140, 684), place(7, "Mark", "lock_mark", 320, 350),
                        place(8, "Btn", "buy_btn", 140, 668), place(9, "Btn", "close_btn", 534, 166)});
    };
    lib.addClip("ItemPop", pop("ItemPopIcon"));
    lib.addClip("MainItemPop", pop("MainItemPopIcon"));
    lib.addClip("LineDialog", clip(1, {place(1, "Btn", "addBtn", -180, 56), place(2, "Btn", "backBtn", -120, 144)}));
    // Stops at both ends: closed it rests on frame 1, and when played on it comes to rest on frame
    // 9.
    lib.addClip("LinePop",
                clip(9, {rect(1, "dim", 840, 1160, -100, -100), place(2, "LineDialog", "dialogMC", 320, 480)},
                     {{1, {{K::Stop}}}, {9, {{K::Stop}}}}));

    lib.addClip("MenuBtn", clip(1, {rect(1, "hit", 200, 200), place(2, "HiddenMark", "select_mark"),
                                    place(3, "HiddenMark", "info_mark")}));
    lib.addClip("MenuBar", clip(1, {place(1, "MenuBtn", "game_btn", 0, 0), place(2, "MenuBtn", "shop_btn", 220, 0),
                                    place(3, "MenuBtn", "data_btn", 440, 0)}));
    lib.addClip("InfoBarIn", clip(1, {rect(1, "bg", 640, 80), text(2, "money_text"), text(3, "mps_text", 300, 0),
                                      place(4, "Btn", "p_btn", 560, 0), place(5, "Btn", "jisha_icon", 480, 0)}));
    lib.addClip("InfoBar", clip(14, {place(1, "InfoBarIn", "_in")}, {{1, {{K::Stop}}}, {8, {{K::Stop}}}}));
    lib.addClip("Cover", clip(1, {rect(1, "c", 640, 1160, 0, -100)}));
    // Parts both screens share, on six ids in a row from `id`. The caller passes the first id
    // after its own parts: 5 for the shop, 7 for the data screen. `loading` has the last id, so it
    // lies above the others.
    auto common = [](int id) {
        return std::vector<rt::Placement>{place(id, "MenuBar", "menu_bar", 0, 760),
                                          place(id + 1, "InfoBar", "info_bar"),
                                          rect(id + 2, "kakushi_right", 10, 1160, 640, -100),
                                          rect(id + 3, "kakushi_left", 10, 1160, -10, -100),
                                          place(id + 4, "Cover", "culc_mc"),
                                          place(id + 5, "Cover", "loading")};
    };
    // The popups wait at x = 5000, far outside the 640 wide stage, so they cannot cover the
    // buttons beneath.
    auto shop = std::vector<rt::Placement>{rect(1, "bg", 840, 1160, -100, -100), place(2, "ShopMain", "chara_field"),
                                           place(3, "ItemPop", "item_pop", 5000, 0),
                                           place(4, "MainItemPop", "mainItem_pop", 5000, 0)};
    for (auto& p : common(5)) shop.push_back(p);
    lib.addClip("ShopSceneMC", clip(1, shop));

    std::vector<rt::Placement> board{rect(1, "bg", 600, 272)};
    const char* fields[] = {"totalMakeMoney_text", "moneyMax_text",        "tapCount_text",     "tapMakeMoney_text",
                            "feverTimeNum_text",   "feverTotalMoney_text", "feverMoneyMax_text"};
    // The loop count must match the length of `fields`. Rows are 34 apart from y = 20, so the
    // seventh is at 224, still inside the 272 high board; ids run from 2 to 8.
    for (int i = 0; i < 7; ++i) board.push_back(text(2 + i, fields[i], 248, 20 + i * 34));
    lib.addClip("DataBoard", clip(1, board));
    // The 300 wide notice board at x = 170 leaves 170 on either side of the 640 wide screen.
    auto data = std::vector<rt::Placement>{rect(1, "bg", 840, 1160, -100, -100),
                                           place(2, "Mark", "data_logo", 100, 86),
                                           text(3, "chLv_text", 100, 168),
                                           text(4, "shougou_text", 236, 176),
                                           place(5, "DataBoard", "data_board", 20, 236),
                                           rect(6, "dummy_ad", 300, 250, 170, 512)};
    for (auto& p : common(7)) data.push_back(p);
    lib.addClip("DataSceneMC", clip(1, data));
}

// Silent sounds under the names the catalogue asks for, so that playing
// them is logged.
inline void addSounds(rt::Library& lib, const std::filesystem::path& dir) {
    // 800 samples at 8000 a second last 100 ms; the length, rate and channel count in each
    // SoundDef below describe this same file and have to change with it.
    rt::AudioClip clip;
    clip.sampleRate = 8000;
    clip.samples.assign(800, 0);  // 100 ms
    auto file = (dir / "silence.wav").string();
    rt::WavCodec::writeFile(file, clip);
    for (const char* name : {"ClickSound", "InfoSound", "BeepSound", "BuySound", "Main2Sound", "Main4Sound"}) {
        rt::SoundDef s;
        s.file = file;
        s.lengthMs = 100;
        s.sampleRate = 8000;
        s.channels = 1;
        lib.addSound(name, s);
    }
}

// The shop and data screens as the program makes them; the shop's tests
// never show the game screen, nor its away banner.
class ShopScreensHost : public urno::MainHost {
public:
    // Null means no scene is made, so a test on this host must not wait for the game screen to
    // appear.
    std::shared_ptr<urno::Scene> makeGameScene(urno::Main&) override { return nullptr; }
    std::shared_ptr<urno::Scene> makeShopScene(urno::Main& m) override {
        return std::make_shared<urno::ShopScene>(1, m);
    }
    std::shared_ptr<urno::Scene> makeDataScene(urno::Main& m) override {
        return std::make_shared<urno::DataScene>(1, m);
    }
    void timeMoneyNotice(urno::Main&, double, double) override {}
};

class ShopFixture : public ::testing::Test, protected urnotest::GameTestEnv {
protected:
    void SetUp() override {
        // The folder comes first, because addArt() writes the silent sound file into it.
        dir = urnotest::freshDir("shop");
        resetWorld();
        addArt();
        urno::ShopScene::registerScene(runtime.classes());
        // Both callbacks hold `this`, so TearDown has to detach them before the fixture goes away.
        runtime.events().setSink([this](nlohmann::json e) { events.push_back(std::move(e)); });
        runtime.browser().setOpener([this](const std::string& url) { opened.push_back(url); });
    }
    // The library the screens are built from: by default the small one above.
    virtual void addArt() {
        // An override replaces all of this, so it must bring the sounds too if its tests count
        // them, as played() sees just what the log reports.
        addShopArt(runtime.library());
        addSounds(runtime.library(), dir);
    }
    void TearDown() override {
        // Detached before cleanUp(), so that nothing logged or opened while the game is taken down
        // reaches the vectors.
        runtime.events().setSink(nullptr);
        runtime.browser().setOpener(nullptr);
        cleanUp();
    }

    // Launches the game on a device screen of w x h pixels, past its first
    // start (the tutorial done), with no screen shown yet.
    void launch(int w = 640, int h = 960) {
        launchGame(w, h, std::make_unique<ShopScreensHost>());
        main->gameStartFlg = 1;
        main->tutoFlg = 5;
        main->lastFeverTime = clock->wallMs();  // no fever due unless a test asks for one
    }
    // Switches to the shop and waits until it has started and paid the
    // offline earnings.
    void toShop() {
        main->toShop();
        // The switch takes some frames and shopPtr() is null until the scene exists, hence the
        // check before shop(). The cap of 40 frames ends the wait if the screen never starts.
        for (int i = 0; i < 40 && (!shopPtr() || shop().gameFlg == 0); ++i) frames(1);
        ASSERT_EQ(shop().gameFlg, 1);
        // The cover stays up for a frame at culcFlg 2 and the earnings are paid at 3; tests that
        // compare money should begin after that.
        for (int i = 0; i < 3 && main->culcFlg != 3; ++i) frames(1);
        ASSERT_EQ(main->culcFlg, 3);
    }
    // Same two waits as toShop(), for the data screen. Texts read afterwards already include the
    // offline earnings.
    void toData() {
        main->toData();
        for (int i = 0; i < 40 && (!dataPtr() || data().gameFlg == 0); ++i) frames(1);
        ASSERT_EQ(data().gameFlg, 1);
        for (int i = 0; i < 3 && main->culcFlg != 3; ++i) frames(1);
        ASSERT_EQ(main->culcFlg, 3);
    }
    // The cast gives null while no shop is up, which the wait in toShop() relies on; shop()
    // dereferences it unchecked, so call that one only once the scene exists.
    std::shared_ptr<urno::ShopScene> shopPtr() { return std::dynamic_pointer_cast<urno::ShopScene>(main->shopScene); }
    std::shared_ptr<urno::DataScene> dataPtr() { return std::dynamic_pointer_cast<urno::DataScene>(main->dataScene); }
    urno::ShopScene& shop() { return *shopPtr(); }
    urno::DataScene& data() { return *dataPtr(); }
    // Press and release land on the same point with no frame between them; run frames afterwards
    // if the effect needs the game to advance.
    void tapAt(rt::Point p) {
        stage().pointerDown(p.x, p.y);
        stage().pointerUp(p.x, p.y);
    }
    // For objects that survive the tap, such as a popup's own buttons; the caller keeps its
    // reference.
    void tap(const rt::DisplayObject& o) { tapAt(centre(o)); }
    // A tap that may switch screens: the object is let go first, as nothing
    // may outlive the screen it belongs to.
    void tap(rt::DisplayObjectPtr o) {
        // The centre has to be taken while the object is still held. Letting go works only for a
        // pointer passed as a temporary, like the result of find(); a variable kept by the caller
        // would still hold the object.
        rt::Point p = centre(*o);
        o.reset();
        tapAt(p);
    }
    // Walks down one child name per dot: "_in.money_text" first finds `_in`, then `money_text`
    // inside it. An empty path gives `from` itself; a missing child, or a step into something that
    // is not a container, gives null.
    rt::DisplayObjectPtr find(rt::DisplayObjectPtr from, const std::string& path) {
        size_t i = 0;
        while (from && i < path.size()) {
            size_t j = path.find('.', i);
            std::string step = path.substr(i, j == std::string::npos ? std::string::npos : j - i);
            auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(from);
            from = c ? c->getChildByName(step) : nullptr;
            // Setting i to the path's length ends the loop after the last name; otherwise it skips
            // past the dot.
            i = j == std::string::npos ? path.size() : j + 1;
        }
        return from;
    }
    std::string textOf(rt::DisplayObjectPtr from, const std::string& path) {
        auto t = std::dynamic_pointer_cast<rt::TextField>(find(std::move(from), path));
        // A wrong path or a child that is not a text field gives this marker, so the comparison
        // fails with a readable value instead of a crash.
        return t ? t->text() : "<none>";
    }
    // How many times the sound effect `name` started since the last call.
    int played(const std::string& name) {
        // Counts over everything in `events` and leaves it in place, so a second call counts the
        // same sounds again; call clearEvents() first to count from a given moment. The empty
        // defaults let entries without these keys pass as no match.
        int n = 0;
        for (auto& e : events)
            if (e.value("kind", "") == "se" && e.value("name", "") == name) ++n;
        return n;
    }
    void clearEvents() { events.clear(); }

    std::vector<nlohmann::json> events;
    // Addresses the game asked the browser to open, in order; the opener set in SetUp just records
    // them.
    std::vector<std::string> opened;
};

}  // namespace shoptest
