// Where the desktop window opens: the place kept in the settings file, and
// how it is brought back onto the displays there are now.
#include "runtime/backend/sdl/WindowSettings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <SDL.h>

#include "runtime/backend/sdl/SdlWindow.h"
#include "tests/common/CaseName.h"

namespace {

using Place = rt::WindowSettings::Place;

struct ScreenCase {
    const char* name;
    Place saved;
    std::vector<Place> displays;  // usable areas
    Place opened;
};

// name | saved place | the displays now | where the window opens
const ScreenCase kScreens[] = {
    {"wholly on the screen: as it was", {100, 60, 500, 800}, {{0, 0, 1920, 1040}}, {100, 60, 500, 800}},
    {"on the second display, still there",
     {2000, 100, 640, 960},
     {{0, 0, 1920, 1080}, {1920, 0, 1920, 1200}},
     {2000, 100, 640, 960}},
    {"the second display gone: onto the first", {2000, 100, 640, 960}, {{0, 0, 1920, 1080}}, {1280, 100, 640, 960}},
    {"far left and above", {-5000, -3000, 640, 960}, {{0, 0, 1920, 1080}}, {0, 0, 640, 960}},
    {"hanging off the bottom right", {1700, 900, 640, 480}, {{0, 0, 1920, 1080}}, {1280, 600, 640, 480}},
    {"a smaller screen now: shrunk to fit", {0, 0, 1500, 1400}, {{0, 0, 1366, 728}}, {0, 0, 1366, 728}},
    {"a panel on top: below it", {50, 0, 400, 600}, {{0, 32, 1920, 1048}}, {50, 32, 400, 600}},
    {"across two displays: onto the one it covers most",
     {1800, 100, 400, 400},
     {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}},
     {1920, 100, 400, 400}},
    {"between two apart displays: the nearest",
     {1500, 0, 200, 200},
     {{0, 0, 1000, 800}, {2000, 0, 1000, 800}},
     {2000, 0, 200, 200}},
    {"no display known: as it was", {10, 20, 300, 400}, {}, {10, 20, 300, 400}},
};

class PlaceOnScreenTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(PlaceOnScreenTest, OpensOnADisplay) {
    const ScreenCase& c = GetParam();
    // The expected rows fix the rule: size is settled first, then position. A place of {2000, 100,
    // 640, 960} on one 1920 by 1080 display gets x = 1920 - 640 = 1280, and y stays 100 because
    // 100 + 960 still fits. With two displays the larger overlap wins: 1800 to 2200 covers 120 px
    // of the first and 280 px of the second, so the window moves to x 1920. With no overlap the
    // shorter gap wins: 500 px to the first against 300 px to the second.
    Place p = rt::SdlWindow::placeOnScreen(c.saved, c.displays);
    // Four separate checks, so that a failure tells which number is off and, through the name, in
    // which row.
    EXPECT_EQ(p.x, c.opened.x) << c.name;
    EXPECT_EQ(p.y, c.opened.y) << c.name;
    EXPECT_EQ(p.width, c.opened.width) << c.name;
    EXPECT_EQ(p.height, c.opened.height) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, PlaceOnScreenTest, ::testing::ValuesIn(kScreens), urno_test::CaseName());

class WindowSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test programs running at the same time out of each
        // other's folder. Ids are used again, so a folder left by an earlier run is cleared before
        // this one is made.
        dir = std::filesystem::temp_directory_path() / ("urno-window-settings-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        file = (dir / "settings.txt").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary: it is flushed and closed at the end of the statement, so a load
    // right after sees the whole text. Opening it also empties the file, so each call replaces
    // what was there.
    void write(const std::string& text) { std::ofstream(file) << text; }
    std::filesystem::path dir;
    std::string file;
};

TEST_F(WindowSettingsFileTest, PlaceComesBackAndOtherSettingsStay) {
    // Written as a person might edit it: a remark, a setting that is not about the window, and
    // stray spaces around window_x.
    write("# by hand\nvolume 7\n  window_x   12  \n");
    rt::WindowSettings s = rt::WindowSettings::load(file);
    EXPECT_FALSE(s.place());  // one number is no place
    // A negative x is a valid place, as on a display to the left of the main one; only width and
    // height must be positive.
    s.setPlace({-40, 25, 640, 960});
    ASSERT_TRUE(s.save(file));
    rt::WindowSettings back = rt::WindowSettings::load(file);
    // Stops the test here when there is no place, since the next line dereferences it.
    ASSERT_TRUE(back.place());
    EXPECT_EQ(*back.place(), (Place{-40, 25, 640, 960}));
    EXPECT_EQ(back.values().at("volume"), "7");
    // Nothing is left beside it.
    size_t files = 0;
    // Each regular file adds 1, so a temporary file left behind by save() would make the count 2.
    for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST_F(WindowSettingsFileTest, DamagedOrMissingFileGivesNoPlace) {
    EXPECT_FALSE(rt::WindowSettings::load(file).place());  // no file yet
    // text in the file -> no place
    const char* damaged[] = {
        "window_x 1\nwindow_y 2\nwindow_width 0\nwindow_height 100\n",              // no width
        "window_x 1\nwindow_y 2\nwindow_width 640\nwindow_height -5\n",             // negative height
        "window_x one\nwindow_y 2\nwindow_width 640\nwindow_height 960\n",          // not a number
        "window_x 1.5\nwindow_y 2\nwindow_width 640\nwindow_height 960\n",          // not whole
        "window_x 99999999999\nwindow_y 2\nwindow_width 640\nwindow_height 960\n",  // out of range
        "\x01\x02\xff garbage",
    };
    for (const char* text : damaged) {
        // Each text replaces the one before. In the first five just one of the four numbers is
        // bad, which shows that one bad number is enough to drop the whole place.
        write(text);
        EXPECT_FALSE(rt::WindowSettings::load(file).place()) << text;
    }
    // A folder where the file should be: nothing read, nothing written.
    std::filesystem::remove(file);
    // The last damaged text left a regular file under this name; it has to go before a folder can
    // take the name.
    std::filesystem::create_directory(file);
    rt::WindowSettings s;
    s.setPlace({1, 2, 3, 4});
    EXPECT_FALSE(s.save(file));
    EXPECT_FALSE(rt::WindowSettings::load(file).place());
}

TEST_F(WindowSettingsFileTest, ClosedWindowOpensWhereItWasNextRun) {
    // Lets the test run without a display. The final 0 keeps a driver already chosen in the
    // environment, and the call has to come before the first window is made.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    rt::SdlWindow::Options o;
    o.deviceWidth = 100;
    o.deviceHeight = 200;
    o.vsync = false;
    o.settingsFile = file;
    {
        // The block ends this window before the second one opens, as between two runs of the game.
        // What the two share is the options and the settings file.
        rt::SdlWindow w(o);
        SDL_SetWindowPosition(w.sdl(), 30, 40);
        SDL_SetWindowSize(w.sdl(), 320, 480);
        // Closing keeps the place at once: the process may end right after.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        std::vector<rt::HostEvent> out;
        w.handle(quit, out);
        ASSERT_EQ(out.size(), 1u);
        // The file is read while the first window still exists, so the place was written by
        // handle() and not by the window's destructor.
        ASSERT_TRUE(rt::WindowSettings::load(file).place());
        EXPECT_EQ(*rt::WindowSettings::load(file).place(), (Place{30, 40, 320, 480}));
    }
    rt::SdlWindow again(o);
    int x = 0, y = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(again.sdl(), &x, &y);
    SDL_GetWindowSize(again.sdl(), &ww, &wh);
    // Both windows are made with the same device size of 100 by 200, so 320 by 480 shows that the
    // saved place was used.
    EXPECT_EQ((Place{x, y, ww, wh}), (Place{30, 40, 320, 480}));
}

}  // namespace
