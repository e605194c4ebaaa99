/*
 * Drives Main through launch, screen switches, music, suspend and resume, autosave and offline
 * pay, using a temporary save folder and a virtual clock that the tests advance themselves.
 * launch() fills in the device fields and then gives Main a FakeHost, whose factories return
 * counting scenes. The scenes and notices are kept in vectors owned by the fixture, so a test can
 * still inspect a screen after Main has dropped it. A new screen starts only after enough frames,
 * so tests that need a running one call launch() and then frames() with 10 or more.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads/VideoRewardsPlusAdxOnly.h"
#include "core/Main.h"
#include "core/SaveKeys.h"
#include "runtime/app/Application.h"
#include "runtime/app/Clock.h"
#include "runtime/app/Runtime.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/storage/SharedObjectStore.h"
#include "sound/MySoundManager.h"
#include "sound/SoundMaster.h"
#include "store/MyFileObject.h"

using namespace urno;

namespace {

// A screen that only counts what Main asks of it.
struct FakeScene : Scene {
    int starts = 0, loops = 0, removes = 0, deactivates = 0, activates = 0;
    void _start() override { ++starts; }
    void play_loop() override { ++loops; }
    void _remove() override { ++removes; }
    void _onDeactivate() override { ++deactivates; }
    void _onActivate() override { ++activates; }
    std::string className() const override { return "FakeScene"; }
};

// Makes a counting screen at every switch and keeps the notices it is told.
struct FakeHost : MainHost {
    struct Notice {
        double awayMs, paid;
    };
    // References, because Main takes ownership of the host at launch and the fixture must still be
    // able to read what was recorded.
    std::vector<std::shared_ptr<FakeScene>>& made;
    std::vector<Notice>& notices;
    FakeHost(std::vector<std::shared_ptr<FakeScene>>& m, std::vector<Notice>& n) : made(m), notices(n) {}
    std::shared_ptr<Scene> make() {
        // Creation order is the index: made[0] is the first screen, made[1] the one built at the
        // first switch. The pointer kept here also keeps a removed screen alive, so its counters
        // can be read.
        made.push_back(std::make_shared<FakeScene>());
        return made.back();
    }
    std::shared_ptr<Scene> makeGameScene(Main&) override { return make(); }
    std::shared_ptr<Scene> makeShopScene(Main&) override { return make(); }
    std::shared_ptr<Scene> makeDataScene(Main&) override { return make(); }
    void timeMoneyNotice(Main&, double awayMs, double paid) override { notices.push_back({awayMs, paid}); }
};

struct MainFixture : ::testing::Test {
    rt::Runtime runtime;
    // The process id keeps test runs going on side by side out of each other's saves.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("urno_main_test_" + std::to_string(::getpid()));
    std::shared_ptr<rt::VirtualClock> clock = std::make_shared<rt::VirtualClock>();
    std::shared_ptr<Main> main;
    std::vector<std::shared_ptr<FakeScene>> made;
    std::vector<FakeHost::Notice> notices;

    void SetUp() override {
        // A run that stopped before TearDown may have left a folder of this name, and an old save
        // in it would spoil a first launch.
        std::filesystem::remove_all(dir);
        runtime.application().setClock(clock);
        runtime.files().setFolder(dir);
        MyFileObject::resetAll();
    }
    // Main goes first: its host refers to made and notices, which are declared after main and
    // would otherwise be destroyed before it. The folder is deleted last, once the shared objects
    // are closed.
    void TearDown() override {
        main.reset();
        runtime.renewApplication();
        urno::VideoRewardsPlusAdxOnly::resetInstance();  // the one mediator, on this runtime: it goes first
        MyFileObject::resetAll();
        runtime.closeSharedObjects();
        std::filesystem::remove_all(dir);
    }
    void launch(int w = 640, int h = 960, const std::string& os = "Linux") {
        auto& d = runtime.application().device();
        d.screenWidth = w;
        d.screenHeight = h;
        d.os = os;
        main = Main::launch(runtime, std::make_unique<FakeHost>(made, notices));
    }
    // One frame period of virtual time, then the frame.
    void frames(int n) {
        // Each round adds about 41.67 ms, fires the timers due by then and only afterwards runs
        // the frame. At frame rate 0 the time and timers still advance but no frame runs, which is
        // how the suspend test sees a standstill.
        for (int i = 0; i < n; ++i) {
            clock->setNow(clock->now() + 1000.0 / 24);
            runtime.application().fireTimersUntil(clock->now());
            if (runtime.application().frameRate() > 0) runtime.application().runFrame();
        }
    }
};

}  // namespace

// The expected values keep 640x960 in view and centre it in whatever is extra. 768x1024 gives 960
// * 768 / 1024 = 720 wide, 80 too many, so stdX is -40. 1080x1920 gives 1137 high after cutting
// the fraction, and half of the extra 177 is cut to 88. 1440x2960 would need 1315 but stops at
// 1160, while the Windows row stays at 640x960 on a tall screen.
TEST(MainGeometry, ScreensMapToTheVisibleArea) {
    // columns: W, H, os → displayWidth, displaynHeight, stdX, stdY
    struct Row {
        int w, h;
        const char* os;
        int dw, dh, sx, sy;
    } rows[] = {
        {640, 960, "Linux", 640, 960, 0, 0},       {640, 1136, "Linux", 640, 1136, 0, -88},
        {1080, 1920, "Linux", 640, 1137, 0, -88},  {750, 1334, "Linux", 640, 1138, 0, -89},
        {1440, 2960, "Linux", 640, 1160, 0, -100}, {768, 1024, "Linux", 720, 960, -40, 0},
        {750, 1334, "Windows 10", 640, 960, 0, 0}, {1536, 2048, "Linux", 720, 960, -40, 0},
    };
    for (auto r : rows) {
        Main::Geometry g = Main::computeGeometry(r.w, r.h, r.os);
        EXPECT_EQ(g.displayWidth, r.dw) << r.w << "x" << r.h;
        EXPECT_EQ(g.displaynHeight, r.dh) << r.w << "x" << r.h;
        EXPECT_EQ(g.stdX, r.sx) << r.w << "x" << r.h;
        EXPECT_EQ(g.stdY, r.sy) << r.w << "x" << r.h;
    }
}

TEST_F(MainFixture, FirstLaunchSavesAFreshStateAndStartsTheScreenAfterTheGate) {
    clock->setWall(1767225600000.0);
    launch();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(main->gameScene, made[0]);
    EXPECT_EQ(main->lastFeverTime, 1767225600000.0 - 2370000);
    EXPECT_EQ(main->data().get(SaveKey::initFlg).toInt32(), 1);
    // Nine frames take 375 ms and ten take about 417 ms, so the tenth completes the gate well
    // inside its 500 ms.
    frames(9);
    EXPECT_EQ(made[0]->starts, 0) << "the gate needs 10 frames within 500 ms";
    frames(1);
    EXPECT_EQ(made[0]->starts, 1);
    EXPECT_EQ(main->fpsOkFlg, 1);
    EXPECT_EQ(main->data().get(SaveKey::pushFirst).toInt32(), 1) << "a first run takes the push turn";
    EXPECT_EQ(main->infoDialogFlg, 1);
    // The count is exactly 1 after this frame, so the tenth frame started the screen without also
    // looping it.
    frames(1);
    EXPECT_EQ(made[0]->loops, 1) << "the tick drives the screen once the gate has passed";
}

TEST_F(MainFixture, SwitchingScreensRemovesTheOldOne) {
    launch();
    frames(10);
    main->toShop();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->removes, 1);
    EXPECT_EQ(made[0]->parent(), nullptr);
    EXPECT_FALSE(main->gameScene);
    EXPECT_EQ(main->shopScene, made[1]);
    frames(10);
    EXPECT_EQ(made[1]->starts, 1);
    EXPECT_EQ(main->infoDialogFlg, 1) << "only game-screen starts count";
}

TEST_F(MainFixture, MusicNumbersAndMute) {
    launch();
    auto& sm = *main->soundMaster->sm;
    main->setMainSound(2);
    EXPECT_EQ(main->mainSoundFlg, 2);
    EXPECT_EQ(sm.nowBGM, "main2Sound");
    main->setMainSound(0);
    EXPECT_EQ(sm.nowBGM, "") << "0 stops the music";
    main->setMainSound(3);
    // The flag has to stay 3 here: 99 is a command, not a track number to be remembered.
    main->setMainSound(99);
    EXPECT_EQ(main->mainSoundFlg, 3) << "99 restarts the selected track";
    EXPECT_EQ(sm.nowBGM, "main3Sound");
    // columns: asked → stored
    struct Row {
        int asked, stored;
    } rows[] = {{7, 1}, {-1, 0}, {1, 1}, {0, 0}};
    // Any request ends up as 0 or 1, so 7 is stored as 1 and -1 as 0. The field and the save are
    // both checked because they must not drift apart.
    for (auto r : rows) {
        main->changeSetSound(r.asked);
        EXPECT_EQ(main->soundNg, r.stored) << r.asked;
        EXPECT_EQ(main->data().get(SaveKey::soundNg).toInt32(), r.stored) << r.asked;
    }
}

TEST_F(MainFixture, SuspendFreezesAndResumePaysTheOfflineStepAgain) {
    launch();
    frames(12);
    main->startGame();
    // A value other than 1, so that the 1 expected after _active() can only come from the resume.
    main->culcFlg = 3;
    main->_chudan();
    EXPECT_EQ(main->chudanFlg, 1);
    EXPECT_EQ(runtime.application().frameRate(), 0);
    EXPECT_EQ(made[0]->deactivates, 1);
    EXPECT_GT(main->data().get(SaveKey::lastAppData).toInt32(), 0);
    int loops = made[0]->loops;
    // The clock still moves by about 208 ms here, although frame rate 0 keeps the frames from
    // running.
    frames(5);
    EXPECT_EQ(made[0]->loops, loops) << "no frames while suspended";
    main->_chudan();  // a second suspend changes nothing
    // Together with the 208 ms above, the absence comes to about 899,208 ms, still short of the
    // 900,000 ms that bring a fresh screen.
    clock->advance(899000);
    main->_active();
    EXPECT_EQ(main->chudanFlg, 0);
    EXPECT_EQ(main->culcFlg, 1) << "the screen pays the offline earnings again";
    EXPECT_EQ(made.size(), 1u) << "899 s away: the same screen goes on";
    EXPECT_EQ(made[0]->activates, 1);
    main->_chudan();
    // No frames run in this absence, so it is exactly 900,000 ms and shows that the limit itself
    // already counts as long.
    clock->advance(900000);
    main->_active();
    EXPECT_EQ(made.size(), 2u) << "900 s away: a fresh game screen";
    EXPECT_EQ(main->infoDialogFlg, 0);
}

TEST_F(MainFixture, AutosaveOnEveryTwentyFifthFrame) {
    launch();
    frames(10);
    main->startGame();
    // At 24 frames a second, 24 gold a second is one gold a frame, so 24 frames must add 24.
    main->mps = 24;
    double before = main->money;
    // The frames before this point may have moved the counter, so the count to 25 starts from a
    // known place.
    main->moneySaveCnt = 0;
    frames(24);
    EXPECT_DOUBLE_EQ(main->money, before + 24);
    EXPECT_EQ(main->moneySaveCnt, 24);
    frames(1);
    EXPECT_EQ(main->moneySaveCnt, 0);
    EXPECT_DOUBLE_EQ(main->data().get(SaveKey::money).toNumber(), main->money);
}

// Pay is half the rate for the seconds away: 600 s at 10 a second gives 3000. The paid time is
// capped at OFFLINE_MAX_MS, yet the notice carries the full absence. No notice is sent when the
// last time is 0, the rate is 0 or the time away is negative.
TEST_F(MainFixture, TheHostHearsOfOfflinePaymentsThatPaidAfterAKnownAbsence) {
    launch();
    const double now = 1767225600000.0, hour = 3600000;
    // columns: lastTime, ms away, mps → told?, the gold told of
    struct Row {
        double lastTime, away, mps;
        bool told;
        double paid;
    } rows[] = {
        {now - hour / 6, hour / 6, 10, true, 3000},
        {now - 1000 * hour, 1000 * hour, 10, true, 10 * GameState::OFFLINE_MAX_MS / 1000 / 2},  // away told uncapped
        {0, now, 10, false, 0},                                                                 // no time recorded
        {now - hour, hour, 0, false, 0},                                                        // nothing earned
        {now + hour, -hour, 10, false, 0},                                                      // a clock set back
    };
    for (auto r : rows) {
        // The rows share one Main and one list, so an earlier row's notice must not count for this
        // one.
        notices.clear();
        main->lastTime = r.lastTime;
        main->nowTime = r.lastTime + r.away;
        main->mps = r.mps;
        main->culcTimeMoney();
        ASSERT_EQ(notices.size(), r.told ? 1u : 0u) << r.lastTime << " " << r.mps;
        if (!r.told) continue;
        // Exact comparison holds because whole milliseconds of this size add and subtract in a
        // double without rounding.
        EXPECT_EQ(notices[0].awayMs, r.away);
        EXPECT_EQ(notices[0].paid, r.paid);
    }
}

TEST_F(MainFixture, TheStoresDialogStandsOnMainWhateverStandsFirstOnTheStage) {
    // Something on the stage before the game: the store must not take it for the root.
    auto first = std::make_shared<rt::Sprite>();
    runtime.application().stage().addChild(first);
    // A master file without copies: nothing can be read, the wipe dialog shows.
    std::filesystem::create_directories(dir);
    // The length is passed because the bytes begin with zeros, which would end a C string at once.
    // The temporary stream closes at the end of the statement, so the file is complete before
    // launch() reads the folder.
    std::ofstream(dir / "urno_master", std::ios::binary).write("\0\0\0\1", 4);
    launch();
    ASSERT_EQ(MyFileObject::ALERT_FLG, 1);
    EXPECT_EQ(main->so->parent(), main.get());
    EXPECT_EQ(first->numChildren(), 0);
}
