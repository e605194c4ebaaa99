// The player's settings in the settings file beside the save: what the file
// says comes back as it was written, what other owners keep there stays,
// and damaged values read as defaults.
#include "core/PlayerSettings.h"
#include "runtime/app/Runtime.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "runtime/audio/Audio.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/storage/SettingsFile.h"
#include "tests/common/GameTestEnv.h"

namespace {

using urno::Notation;
using urno::PlayerSettings;

class PlayerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = urnotest::freshDir("prefs");
        runtime.files().setFolder(dir);
    }
    // Applying settings changes the notation and the current settings, which later tests would
    // inherit, so the defaults are put back in force.
    void TearDown() override {
        PlayerSettings{}.apply(runtime.audio());
        std::filesystem::remove_all(dir);
    }
    // Returns the raw text, so a test can check the spelling on disk and not just what the parser
    // makes of it.
    std::string fileText() {
        std::ifstream in(dir / rt::SettingsFile::kName);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    rt::Runtime runtime;
    std::filesystem::path dir;
};

TEST_F(PlayerSettingsTest, RoundTripKeepsOtherNames) {
    // The desktop's window place, a name of a later version, a comment.
    std::ofstream(dir / rt::SettingsFile::kName) << "# by hand\nwindow_x 120\nwindow_y  -40\r\n"
                                                    "window_width 640\nlater_setting some value\n\nnumbers commas\n";
    // The only setting of the player's in this file is the default notation, so the foreign names
    // must load without effect.
    EXPECT_EQ(PlayerSettings::load(runtime.files()), PlayerSettings{});
    PlayerSettings s;
    s.numbers = Notation::Man;
    s.music_volume = 30;
    s.effects_volume = 0;
    s.fewer_flashes = true;
    s.notify_fever = true;
    s.quiet_start = "23:30";
    s.quiet_end = "06:00";
    ASSERT_TRUE(s.save(runtime.files()));
    EXPECT_EQ(PlayerSettings::load(runtime.files()), s);
    // Read back through the general parser to see the foreign entries after the save. The double
    // space and the carriage return around -40 are gone, while the space inside "some value"
    // stays.
    auto v = rt::SettingsFile::load(runtime.files());
    EXPECT_EQ(v["window_x"], "120");
    EXPECT_EQ(v["window_y"], "-40");
    EXPECT_EQ(v["window_width"], "640");
    EXPECT_EQ(v["later_setting"], "some value");
    EXPECT_EQ(v["numbers"], "man");
    // Never set above, yet written out: a save includes settings left at their defaults.
    EXPECT_EQ(v["notify_offline"], "0");
    EXPECT_NE(fileText().find("quiet_start 23:30\n"), std::string::npos) << fileText();
    // Nothing is left beside the file.
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(rt::SettingsFile::kName) + ".new")));
}

// Volumes are brought into 0 to 100 and to steps of ten, so 55 becomes 60 and 250 becomes 100, but
// text that is not wholly a number, such as 5x, is dropped. Times need two digits on each side and
// must exist on the clock, which rules out 7:00, 24:00 and 07:60.
TEST_F(PlayerSettingsTest, DamagedValuesReadAsDefaults) {
    // file line, what it reads as (the rest default)
    const struct {
        const char* line;
        PlayerSettings want;
    } cases[] = {
        {"numbers 万進", {}},
        {"numbers exponent", {.numbers = Notation::Exponent}},
        {"music_volume 55", {.music_volume = 60}},  // to the nearest step
        {"music_volume 250", {.music_volume = 100}},
        {"effects_volume -5", {.effects_volume = 0}},
        {"effects_volume loud", {}},
        {"effects_volume 5x", {}},
        {"fewer_flashes yes", {}},
        {"fewer_flashes 1", {.fewer_flashes = true}},
        {"notify_offline 1", {.notify_offline = true}},
        {"quiet_start 24:00", {}},
        {"quiet_start 7:00", {}},
        {"quiet_end 07:05", {.quiet_end = "07:05"}},
        {"quiet_end 07:60", {}},
    };
    for (const auto& c : cases) {
        // Truncating leaves one line per case, and the temporary stream has closed the file before
        // load() reads it.
        std::ofstream(dir / rt::SettingsFile::kName, std::ios::trunc) << c.line << "\n";
        EXPECT_EQ(PlayerSettings::load(runtime.files()), c.want) << c.line;
    }
    // A missing file is no error and reads as the defaults.
    std::filesystem::remove(dir / rt::SettingsFile::kName);
    EXPECT_EQ(PlayerSettings::load(runtime.files()), PlayerSettings{});
}

TEST_F(PlayerSettingsTest, ApplyPutsNotationAndGainsInForce) {
    PlayerSettings s;
    s.numbers = Notation::Exponent;
    s.music_volume = 40;
    s.effects_volume = 70;
    s.apply(runtime.audio());
    EXPECT_EQ(urno::MyUtil::notation(), Notation::Exponent);
    // The bus gain is the percentage divided by 100, so 40 becomes 0.4.
    EXPECT_DOUBLE_EQ(runtime.audio().busGain(rt::AudioBus::Music), 0.4);
    EXPECT_DOUBLE_EQ(runtime.audio().busGain(rt::AudioBus::Effects), 0.7);
    EXPECT_EQ(PlayerSettings::current(), s);
}

}  // namespace
