// The settings popup on the data screen, with the game's own art: each
// choice is in force at once (numbers on the screen, the buses' gains), is
// in the settings file, and comes back at the next start.
#include "ShopFixture.h"
#include "runtime/app/Runtime.h"

#include "core/MyUtil.h"
#include "core/PlayerSettings.h"
#include "game/Flashes.h"
#include "runtime/audio/Audio.h"
#include "runtime/audio/VirtualAudioDevice.h"
#include "runtime/library/Library.h"
#include "runtime/storage/SettingsFile.h"
#include "shop/SettingsPop.h"
#include "sound/SoundMaster.h"

using namespace urno;
using namespace shoptest;

class SettingsPopTest : public ShopFixture {
protected:
    void addArt() override {
        runtime.library().load(std::string(URNO_BINARY_DIR) + "/assets");
        addSounds(runtime.library(), dir);
    }
    void TearDown() override {
        PlayerSettings{}.apply(runtime.audio());
        ShopFixture::TearDown();
    }
    SettingsPop& pop() { return *data().settings_pop; }
    void press(const std::string& button) { tap(*pop().getChildByName(button)); }
};

TEST_F(SettingsPopTest, ChoicesAreAppliedSavedAndReadAtStart) {
    launch(640, 1136);
    main->totalMakeMoney = 123456789;
    toData();
    frames(1);
    // The button sits between the notice board and the menu bar.
    rt::Rect b = data().settei_btn->getBounds(&data());
    rt::Rect board = data().dummy_ad->getBounds(&data());
    EXPECT_GE(b.y, board.y + board.height);
    EXPECT_LE(b.y + b.height, data().menu_bar->y);
    EXPECT_LT(b.x + b.width, 640.0 / 3);

    tap(*data().settei_btn);
    ASSERT_EQ(pop().stat, 1);
    EXPECT_TRUE(pop().visible);
    EXPECT_EQ(textOf(data().data_board, "totalMakeMoney_text"), "123,456,789 G");

    // button pressed, in order; what the file then says
    const struct {
        const char* button;
        const char* name;
        const char* value;
    } steps[] = {
        {"man_btn", "numbers", "man"},
        {"music_down_btn", "music_volume", "90"},
        {"music_down_btn", "music_volume", "80"},
        {"effects_up_btn", "effects_volume", "100"},  // already the loudest
        {"effects_down_btn", "effects_volume", "90"},
        {"flashes_btn", "fewer_flashes", "1"},
        {"fever_btn", "notify_fever", "1"},
        {"offline_btn", "notify_offline", "1"},
        {"offline_btn", "notify_offline", "0"},
        {"quiet_start_up_btn", "quiet_start", "22:30"},
        {"quiet_end_down_btn", "quiet_end", "07:30"},
    };
    for (const auto& s : steps) {
        press(s.button);
        EXPECT_EQ(rt::SettingsFile::load(runtime.files())[s.name], s.value) << s.button;
    }
    EXPECT_EQ(MyUtil::notation(), Notation::Man);
    EXPECT_EQ(textOf(data().data_board, "totalMakeMoney_text"), "1億2345万 G") << "the screen behind follows";
    EXPECT_DOUBLE_EQ(runtime.audio().busGain(rt::AudioBus::Music), 0.8);
    EXPECT_DOUBLE_EQ(runtime.audio().busGain(rt::AudioBus::Effects), 0.9);
    // The screen's music sounds on the music bus, at the game's volume times the player's.
    MySound* bgm = main->soundMaster->sm->mySoundBGMArr.get(main->soundMaster->sm->nowBGM);
    ASSERT_TRUE(bgm && bgm->soundChannel);
    auto* device = dynamic_cast<rt::VirtualAudioDevice*>(&runtime.audio().device());
    ASSERT_TRUE(device);
    EXPECT_DOUBLE_EQ(device->volume(bgm->soundChannel->id()), bgm->soundChannel->volume() * 0.8);
    EXPECT_TRUE(PlayerSettings::current().fewer_flashes);
    EXPECT_EQ(textOf(pop().self(), "music_text"), "80%");
    EXPECT_EQ(textOf(pop().self(), "quiet_start_text"), "22:30");
    EXPECT_EQ(textOf(pop().self(), "fever_btn.label"), "ON");

    press("close_btn");
    EXPECT_EQ(pop().stat, 0);
    EXPECT_FALSE(pop().visible);

    // The next start reads them back before anything is drawn.
    PlayerSettings{}.apply(runtime.audio());
    restartApplication();
    launch(640, 1136);
    EXPECT_EQ(MyUtil::notation(), Notation::Man);
    EXPECT_DOUBLE_EQ(runtime.audio().busGain(rt::AudioBus::Music), 0.8);
    EXPECT_EQ(PlayerSettings::current().quiet_end, "07:30");
}

TEST_F(SettingsPopTest, QuietTimesGoRoundTheClock) {
    // time, step, result
    const struct {
        const char* in;
        int step;
        const char* out;
    } cases[] = {
        {"23:30", 30, "00:00"}, {"00:00", -30, "23:30"}, {"08:00", 30, "08:30"},
        {"22:10", 30, "22:30"}, {"22:10", -30, "22:00"},  // back on the grid
        {"bad", 30, "00:30"},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsPop::stepTime(c.in, c.step), c.out) << c.in << " " << c.step;
}

TEST_F(SettingsPopTest, FewerFlashesSoftensAndComesBack) {
    auto root = std::make_shared<rt::MovieClip>();
    auto flash = std::make_shared<rt::MovieClip>();
    flash->name = "flash";
    root->addChild(flash);
    Flashes::soften(root.get(), {"flash"});
    EXPECT_EQ(flash->colorTransform.a, 1.0f);
    PlayerSettings s;
    s.fewer_flashes = true;
    s.apply(runtime.audio());
    Flashes::soften(root.get(), {"flash", "missing"});
    EXPECT_EQ(flash->colorTransform.a, Flashes::SOFT_ALPHA);
    PlayerSettings{}.apply(runtime.audio());
    Flashes::soften(root.get(), {"flash"});
    EXPECT_EQ(flash->colorTransform.a, 1.0f);
}
