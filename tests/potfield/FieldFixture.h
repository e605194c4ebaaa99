/*
 * Builds a small world in which a pot field can run under a test. Minimal art goes into the
 * library, a host records each call the field makes on it, and a gtest fixture owns both. SetUp
 * registers the art and classes; start() then puts the host on the stage, the field inside the
 * host, and ties play_loop to the application's frames. From there tests drive time with frame()
 * and input through the stage's pointer, and read results from the host's counters and the field's
 * public state. TearDown takes it all apart, starting with the frame listener.
 */
#pragma once
// A pot field on the stage with a fake game screen, and just enough art for
// the frame numbers the field relies on.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/CharaField.h"
#include "game/CharaFieldHost.h"
#include "game/FeverNumEffect.h"
#include "game/FieldClasses.h"
#include "game/HahenEffect.h"
#include "game/Haikei.h"
#include "game/MainCoinEffect.h"
#include "game/MainUrno.h"
#include "game/Murabito.h"
#include "game/NumEffect.h"
#include "game/Shujinkou.h"
#include "game/WazaItem.h"
#include "game/YushaMC.h"
#include "runtime/app/Application.h"
#include "runtime/app/Random.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"
#include "runtime/library/Library.h"
#include "tests/common/GameTestEnv.h"

namespace potfield {

using urnotest::clip;
using urnotest::K;
using urnotest::place;
using urnotest::rect;
using urnotest::text;

inline rt::FrameAction act(rt::FrameAction::Kind k, double v = 0) {
    return {k, v};
}

// The art the field looks up, reduced to frames, children and sizes.
inline void addFieldArt(rt::Library& lib) {
    // Pictures are plain white. A centred one has its origin at half its size, so the 16 by 16
    // coin turns about (8, 8), while the backgrounds keep theirs at the top left corner.
    auto solid = [&](const std::string& name, int w, int h, bool centred = true) {
        rt::PictureDef p;
        p.page = std::make_shared<rt::PixelBuffer>(w, h, 0xFFFFFFFFu);
        p.w = w;
        p.h = h;
        p.originX = centred ? w / 2.0 : 0;
        p.originY = centred ? h / 2.0 : 0;
        lib.addPicture(name, p);
    };
    solid("IMG_Coin", 16, 16);
    solid("IMG_Haikei", 640, 500, false);
    solid("IMG_Haikei2", 640, 500, false);
    for (int k = 0; k < 4; ++k) {
        solid("IMG_MainUrno" + std::to_string(k) + "_0", 60, 60);
        solid("IMG_MainUrno" + std::to_string(k) + "_1", 60, 60);
    }
    // Pots: appear on 1..7 (stop on 7), damage 8..12, broken 13.
    for (int lv = 0; lv < 5; ++lv) {
        // The rectangle runs from -50 to 50, so the pot is centred on its clip's origin. Only
        // frame 7 carries an action, so the damage and broken frames show when the field moves the
        // clip there.
        lib.addClip("MainUrnoMC" + std::to_string(lv),
                    clip(13, {rect(1, "pot", 100, 100, -50, -50)}, {{7, {act(K::Stop)}}}));
        lib.addClip("HahenEffect" + std::to_string(lv), clip(20, {}, {{1, {act(K::Stop)}}}));
    }
    lib.addClip("PoseMC", clip(3, {rect(1, "pose", 10, 10)}, {{1, {act(K::Stop)}}}));
    {
        rt::ClipDef hero = clip(10, {}, {{1, {act(K::Stop)}}});
        // Frame 1 stays empty; frames 2 to 10 each hold a pose clip under the name "_in". Frame
        // numbers count from 1 and the vector from 0, hence f - 1. Tests reach the pose through
        // that child name.
        for (int f = 2; f <= 10; ++f) hero.frames[static_cast<size_t>(f - 1)].placements = {place(1, "PoseMC", "_in")};
        lib.addClip("Shujinkou", hero);
    }
    lib.addClip("VillagerPose", clip(4, {}, {{1, {act(K::Stop)}}}));
    lib.addClip("Murabito", clip(2, {place(1, "VillagerPose", "_in")}, {{1, {act(K::Stop)}}}));
    lib.addClip("WazaItem", clip(8, {rect(1, "item", 40, 40, -20, -20)}, {{1, {act(K::Stop)}}}));
    lib.addClip("NumEffect", clip(1, {text(1, "num_text")}));
    lib.addClip("FeverNumEffect", clip(1, {text(1, "num_text")}));
    // Waits hidden on frame 1 and becomes visible on frame 2, so a test can tell that an effect
    // was started from its visibility and frame number.
    lib.addClip("Effect", clip(10, {rect(1, "fx", 10, 10)}, {{1, {act(K::Stop), act(K::Hide)}}, {2, {act(K::Show)}}}));
    // The bar's width of 80 is the full gauge: the item move test expects 79 after one frame and
    // 40 halfway through.
    lib.addClip("Gauge", clip(1, {rect(1, "_in", 80, 8)}, {{1, {act(K::Hide)}}}));
    lib.addClip("Board", clip(2, {text(1, "time_text")}, {{1, {act(K::Stop)}}}));
    // Like the effect, hidden on frame 1 and shown from frame 2, but with a further stop on frame
    // 12.
    lib.addClip("BoardMC", clip(20, {place(1, "Board", "_in")},
                                {{1, {act(K::Stop), act(K::Hide)}}, {2, {act(K::Show)}}, {12, {act(K::Stop)}}}));
    lib.addClip("YokokuMC", clip(1, {place(1, "Board", "_in")}, {{1, {act(K::Stop)}}}));
    lib.addClip("MoneyBoard", clip(1, {text(1, "money_text")}));
    lib.addClip("MoneyEff",
                clip(20, {place(1, "MoneyBoard", "_in")}, {{1, {act(K::Stop), act(K::Hide)}}, {2, {act(K::Show)}}}));
    lib.addClip("Button", clip(5, {rect(1, "face", 100, 60)}, {{1, {act(K::Stop)}}}));
    lib.addClip("TapMC", clip(5, {rect(1, "_in", 10, 10)}, {{1, {act(K::Stop)}}}));
    lib.addClip("Plain2", clip(2, {rect(1, "look", 50, 50)}, {{1, {act(K::Stop)}}}));
    lib.addClip("YushaMC_R_1", clip(1, {rect(1, "look", 40, 40, -20, -20)}));
    // Index 1 is registered just above, so the loop skips it and each of the names 0 to 23 is
    // added once.
    for (int i = 0; i <= 23; ++i)
        if (i != 1) lib.addClip("YushaMC_R_" + std::to_string(i), clip(1, {rect(1, "look", 40, 40, -20, -20)}));
    lib.addClip("ResultPop", clip(1, {
                                         text(1, "urnoNum_text"),
                                         text(2, "urnoNum_text2"),
                                         text(3, "urnoNum_text3"),
                                         text(4, "urnoNum_text4"),
                                         text(5, "urnoMoney_text"),
                                         text(6, "shiki_text"),
                                         text(7, "totalMoney_text"),
                                         place(8, "Effect", "update_mark"),
                                         place(9, "Button", "close_btn", 270, 800),
                                         place(10, "Effect", "dummy_ad", 170, 500),
                                         place(11, "Plain2", "waku5", 160, 490),
                                     }));
    // The instance names are what tests use to reach the parts, as in field->tap_mc. The critical
    // effect shares the tap area's position, and fever_ch shares that of ch_mc.
    lib.addClip("CharaField", clip(1, {
                                          place(1, "Haikei", "haikei"),
                                          place(2, "Plain2", "desk_mc", 100, 400),
                                          place(3, "Plain2", "mat_mc", 300, 430),
                                          place(4, "Gauge", "waza_gauge", 280, 100),
                                          place(5, "Murabito", "murabito", 500, 300),
                                          place(6, "TapMC", "tap_mc", 420, 330),
                                          place(7, "Shujinkou", "ch_mc", 260, 360),
                                          place(8, "Effect", "critical_eff", 420, 330),
                                          place(9, "Button", "jisha_ad", 20, 100),
                                          place(10, "YokokuMC", "feverYokoku_board", 20, 90),
                                          place(11, "Button", "fever_btn", 420, 200),
                                          place(12, "YushaMC_R_1", "fever_ch", 260, 360),
                                          place(13, "BoardMC", "limit_board", 500, 90),
                                          place(14, "MoneyEff", "feverMoney_eff", 320, 250),
                                          place(15, "Plain2", "waku_line"),
                                      }));
}

// The game screen as the field sees it.
class FakeHost : public rt::Sprite, public urno::CharaFieldHost {
public:
    // The coin bitmap is fetched from the library here, so the art has to be registered before a
    // host is built. SetUp does that, and start() builds the host afterwards.
    explicit FakeHost(rt::Runtime& runtime)
        : stage_(runtime.application().stage()), coin(rt::BitmapData::fromLibrary(runtime.library(), "IMG_Coin")) {}
    rt::Stage& fieldStage() const override { return stage_; }
    rt::Stage& stage_;
    int taps = 0;
    double money = 0;        // what Main.money would read
    double credited = 0;     // addMoney
    double tapCredited = 0;  // addTapMakeMoney
    int coinsArrived = 0;
    int feverStarts = 0;
    int resultCloses = 0;
    int interLoads = 0;
    std::vector<int> jinari;
    std::vector<std::string> sounds;
    std::vector<int> promotions;
    int32_t stdYv = 0;
    std::shared_ptr<rt::BitmapData> coin;

    void mainTap() override { ++taps; }
    // Adds to credited and leaves money alone, so the balance given to start() stays fixed for the
    // whole test however many coins arrive. One call counts as one arrived coin.
    void addMoney(double p) override {
        credited += p;
        ++coinsArrived;
    }
    void addTapMakeMoney(double p) override { tapCredited += p; }
    void startFeverTime() override { ++feverStarts; }
    void setJinariSound(int32_t f) override { jinari.push_back(f); }
    void closeResultPop() override { ++resultCloses; }
    void playSE(const std::string& n) override { sounds.push_back(n); }
    double getMoney() const override { return money; }
    void openCrossPromotion(int32_t slot) override { promotions.push_back(slot); }
    void interLoadPlay() override { ++interLoads; }
    std::shared_ptr<rt::BitmapData> getCoinBD() const override { return coin; }
    int32_t getStdY() const override { return stdYv; }

    // Counts exact matches of the full name, volume suffix included: "coinSound2vol30" is found,
    // "coinSound2" would not be.
    int count(const std::string& sound) const {
        int n = 0;
        for (auto& s : sounds) n += s == sound;
        return n;
    }
};

struct FieldFixture : ::testing::Test {
    rt::Runtime runtime;  // first: it outlives the field it runs
    std::shared_ptr<FakeHost> host;
    // Declared after host, so it is destroyed before it; the field is started with a bare pointer
    // to the host.
    std::shared_ptr<urno::CharaField> field;

    void SetUp() override {
        // A fixed seed makes each test repeat the same random choices. Tests that need other
        // sequences seed again themselves.
        rt::seedRandom(12345);
        addFieldArt(runtime.library());
        urno::registerFieldClasses(runtime.classes());
    }
    // Handle of the per-frame listener added by start(). Its lambda goes through this->field, so
    // it must be removed before field is reset.
    rt::ListenerHandle tick;

    // Tests that start several fields also call this by hand between them, and gtest calls it once
    // more at the end. The null checks cover that second call and a test that never started a
    // field. The runtime, with its library and classes, stays up between fields.
    void TearDown() override {
        tick.remove();
        // Runs before the host is detached, while the pointer the field was started with is still
        // valid. A test may already have called _remove() itself.
        if (field) field->_remove();
        if (host && host->parent()) host->parent()->removeChild(host.get());
        field.reset();
        host.reset();
    }

    // A started field at level `lv`; the first frame makes the pot appear.
    void start(int lv, int boss = 0, double money = 0) {
        host = std::make_shared<FakeHost>(runtime);
        // Must be set before _start(), because whether the promotion button shows is already
        // settled when start() returns.
        host->money = money;
        runtime.application().stage().addChild(host);
        field = std::make_shared<urno::CharaField>(runtime.symbols());
        field->name = "chara_field";
        host->addChild(field);
        field->_start(host.get(), lv, boss);
        // The field runs with the frame's per-frame listeners, as under Main.
        tick = runtime.application().addEnterFrame([this] { field->play_loop(); });
    }

    // One frame of the field as the game screen runs it.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) runtime.application().runFrame();
    }

    // The press enters through the stage at the target's centre instead of going straight to the
    // target's handler. The centre is worked out anew on each call, so it follows a target that
    // has moved or been scaled.
    void press(rt::DisplayObject& target) {
        rt::Point p = centre(target);
        runtime.application().stage().pointerDown(p.x, p.y);
    }
    void release(rt::DisplayObject& target) {
        rt::Point p = centre(target);
        runtime.application().stage().pointerUp(p.x, p.y);
    }
    static rt::Point centre(rt::DisplayObject& o) { return urnotest::centre(o); }

    int activeCoins() const {
        int n = 0;
        // Pool entries are reused, so the count covers coins in flight at this moment, not coins
        // ever released.
        for (auto& c : field->coinArray) n += c->_isActive();
        return n;
    }
    // Lets every coin in flight arrive.
    void settleCoins() {
        // Runs whole frames, so the pot cycle and timers move on as well. After 200 frames it
        // gives up without failing; the caller's check on the credited gold then shows a coin that
        // never arrived.
        for (int i = 0; i < 200 && activeCoins() > 0; ++i) frame();
    }
    // The paper fan's move in hand: its strikes show the pose and do no damage.
    void takeHarisen() {
        // Sets the move's state directly, without an item being dropped or pressed.
        field->wazaFlg = 1;
        field->wazaTypeNo = 5;
        field->wazaLv = 0;
    }
};

}  // namespace potfield
