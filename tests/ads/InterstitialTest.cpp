/*
 * Follows interstitials from the ad lookup through pacing and engagement to the lead-in clip, the
 * ad itself and the return to the game. mediator() sends the lookup, and ready() adds the footer,
 * the pacing clock and enough gold, so that only the 120 s wait remains. interLoadPlay() starts
 * the clip, whose held frame makes the offer. The ad then freezes the root until it is closed, and
 * the pacing starts over from the close.
 */
#include "AdsFixture.h"

#include "ads/AdRules.h"
#include "ads/InterLoadMC.h"
#include "runtime/display/Stage.h"
#include "store/SharedKeys.h"
#include "tools/standin/StandinServer.h"

using namespace ads_test;
using urno::VideoRewardsPlusAdxOnly;

namespace {

class Interstitial : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        wire->on("/ad/urno/", 200, page("urno ad"));
        wire->on("ad_ng_list", 200, "/inner/\r\n");
        // The two numbers are the draw weights, 60 for AdMob and 40 for AdX.
        wire->on("get_reword_ver2", 200, standin::lookupBody("60,40"));
    }
    // The lookup goes out inside create(), so its answer and the device fields have to be set
    // before this is called.
    VideoRewardsPlusAdxOnly& mediator() {
        root->videoRewards = VideoRewardsPlusAdxOnly::getInstance(root->runtime());
        root->videoRewards->create(root.get());
        return *root->videoRewards;
    }
    // The mediator with both networks loaded, a started footer, an engaged
    // player and the pacing clock running.
    VideoRewardsPlusAdxOnly& ready() {
        makeBanners();
        root->ad_fotter->_setDisplayFotter();
        root->adNG = std::make_shared<urno::AD_NG>("app.test", root.get());
        auto& m = mediator();
        root->startInterClock();
        frame();
        root->ad_fotter->_start();
        waitMs(1100);  // the test ads load
        // Well above the 1000 G limit, so the player counts as engaged whatever the play time.
        root->totalMakeMoney = 5000;
        return m;
    }
    // The ad is a child of the stage, not of the root; the result is null when no ad is up.
    std::shared_ptr<rt::DisplayObject> testAd() {
        return runtime.application().stage().getChildByName("testInterstitial");
    }
    // Presses the middle of the button through the stage, which also works while no frames run. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void closeTestAd() {
        auto page = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(testAd());
        ASSERT_TRUE(page);
        auto btn = page->getChildByName("close_btn");
        rt::Rect b = btn->getBounds();
        runtime.application().stage().pointerDown(b.x + b.width / 2, b.y + b.height / 2);
    }
};

}  // namespace

TEST_F(Interstitial, TheLookupSetsUpBothServedNetworks) {
    auto& m = mediator();
    EXPECT_EQ(wire->countSent("/api_v1/get_reword_ver2.php?app_id=63&xram="), 1);
    frame();
    EXPECT_EQ(m.priority_admob_per_inter, 60);
    EXPECT_EQ(m.priority_adx_per_inter, 40);
    EXPECT_EQ(m.admob_zone_inter, "ca-app-pub-0000000000000000/and-inter");
    EXPECT_EQ(m.adx_zone_inter, "/0000/urno_inter_and");
    EXPECT_TRUE(m.isAdmobCreated_inter);
    EXPECT_TRUE(m.isAdxCreated_inter);
    EXPECT_TRUE(m.isAdmobCreated) << "AdMob also has its rewarded key";
    // The lookup gives AdX an interstitial key only, so its rewarded side stays unset.
    EXPECT_FALSE(m.isAdxCreated);
    EXPECT_FALSE(m.isAdAvailable_Inter()) << "loading takes a moment";
    waitMs(1100);
    EXPECT_TRUE(m.isAdAvailable_Inter());
}

TEST_F(Interstitial, LookupAnswersThatSetNothingUp) {
    // columns: os, manufacturer, body → networks set up, retried
    struct Row {
        // Windows and a blank answer end the matter, while a body that isn't a lookup answer is
        // asked for again. The last row shows that the manufacturer, not the os, picks the iOS
        // keys. A null body means the normal answer.
        const char* os;
        const char* maker;
        const char* body;
        bool setUp;
        bool retried;
    } rows[] = {
        {"Windows 10", "Windows", nullptr, false, false},
        {"Linux", "Android Linux", " \r\n", false, false},
        {"Linux", "Android Linux", "<html>bad gateway", false, true},
        {"Linux", "iOS", nullptr, true, false},
    };
    for (auto& r : rows) {
        // The mediator is a shared instance, so without this a row would carry on with the state
        // of the one before.
        VideoRewardsPlusAdxOnly::resetInstance();
        runtime.application().device().os = r.os;
        runtime.application().device().manufacturer = r.maker;
        if (r.body)
            wire->on("get_reword_ver2", 200, r.body);
        else
            wire->on("get_reword_ver2", 200, standin::lookupBody("60,40"));
        int before = wire->countSent("get_reword_ver2");
        auto& m = mediator();
        frame();
        EXPECT_EQ(m.isAdmobCreated_inter, r.setUp) << r.os << " " << r.maker;
        // Just over the 15 s after which a failed lookup is sent again.
        waitMs(16000);
        // The first request alone gives a difference of 1, so more than 1 means a retry.
        EXPECT_EQ(wire->countSent("get_reword_ver2") - before > 1, r.retried) << r.os << " " << r.maker;
        if (r.setUp) {
            EXPECT_EQ(m.admob_zone_inter, "ca-app-pub-0000000000000000/ios-inter");
        }
        // The root lets go of the mediator before the next row resets it.
        root->videoRewards = nullptr;
    }
}

TEST_F(Interstitial, ALookupFailureDuringASuspensionWaitsForTheReturn) {
    wire->fail("get_reword_ver2");
    // Set directly rather than through _chudan(), so the lookup already finds the game suspended
    // when its failure arrives.
    root->chudanFlg = 1;
    auto& m = mediator();
    frame();
    EXPECT_EQ(m.videoNG->chudanFlg, 1);
    // Long enough for two retries at 15 s apart, had they been allowed.
    waitMs(40000);
    EXPECT_EQ(wire->countSent("get_reword_ver2"), 1) << "no retries while suspended";
    root->chudanFlg = 0;
    // The call FakeRoot::_active() makes on a return; the 15 s wait begins from here.
    m.videoNG->_fukki();
    waitMs(15100);
    EXPECT_EQ(wire->countSent("get_reword_ver2"), 2);
}

TEST_F(Interstitial, PacingAndEngagement) {
    auto& m = mediator();
    root->startInterClock();
    EXPECT_EQ(root->so->data.get(urno::SaveKey::interTimeNum).toNumber(), 0);
    // The clock is set by hand and no frame is played, so no timer fires and only the time
    // comparison is tested.
    clock->setNow(120000);
    EXPECT_FALSE(m.isAdTiming_Inter()) << "exactly 120 s: not yet";
    clock->setNow(121000);
    EXPECT_TRUE(m.isAdTiming_Inter());
    // With "or" one condition is enough: at 1 s the time alone would refuse.
    root->inter_joken_or_and = "or";
    clock->setNow(1000);
    EXPECT_TRUE(m.isAdTiming_Inter()) << "either condition: the count always holds";

    // columns: gold earned, ms of play → engaged
    struct Row {
        // The limits differ in kind: gold must exceed 1000, while play time counts from exactly
        // 900000 ms, which is 15 minutes.
        double gold;
        double playMs;
        bool engaged;
    } rows[] = {{1000, 0, false}, {1001, 0, true}, {0, 899999, false}, {0, 900000, true}};
    for (auto& r : rows) {
        root->totalMakeMoney = r.gold;
        // Starts each row's play time from nothing. Otherwise the 899999 ms of the third row would
        // add to the fourth, and the stored total wouldn't be exactly 900000.
        root->interTimeNum = 0;
        root->timeUpdate(1);
        clock->advance(r.playMs);
        EXPECT_EQ(root->checkInterConditions(), r.engaged) << r.gold << " G, " << r.playMs << " ms";
    }
    EXPECT_EQ(root->so->data.get(urno::SaveKey::interTimeNum).toNumber(), 900000) << "play time goes to the store";
}

TEST_F(Interstitial, LeadInShowsATestAdThatFreezesAndWakesTheGame) {
    auto& m = ready();
    EXPECT_FALSE(root->interLoadPlay()) << "not in the first 120 s of a run";
    EXPECT_FALSE(root->interLoadMC);
    // Together with the frames played in ready() this passes 120 s; the wait alone would only
    // equal the limit, which isn't enough.
    waitMs(120000);
    ASSERT_TRUE(root->interLoadPlay());
    EXPECT_TRUE(root->interLoadPlay()) << "a second call starts the same lead-in again";
    ASSERT_TRUE(root->interLoadMC);
    int clips = 0;
    // Counts by name, because a second call could leave two clips on the root.
    for (auto& c : root->children()) clips += c->name == "interLoadMC";
    EXPECT_EQ(clips, 1);
    EXPECT_EQ(root->interLoadMC->currentFrame(), 2);

    // From frame 2, eight steps reach frame 10, which jumps straight to 11.
    frames(8);
    EXPECT_EQ(root->interLoadMC->currentFrame(), 11) << "frame 10 jumps to the hold";
    EXPECT_EQ(root->cmStat, 1);
    // Arriving at 11 was the first frame of the hold, so 18 more make 19 and the next is the 20th.
    frames(18);
    EXPECT_FALSE(testAd());
    frame();
    ASSERT_TRUE(testAd()) << "the offer comes on the 20th frame of the hold";
    EXPECT_TRUE(m.isVideoPlaying());
    EXPECT_EQ(m.fukki_no_ad, 1);
    EXPECT_EQ(root->chudanFlg, 1);
    EXPECT_EQ(runtime.application().frameRate(), 0) << "the game is frozen";
    EXPECT_FALSE(root->ad_fotter->webView) << "the banners' views go while the ad is up";
    // The last child of the stage lies above the root and takes the presses.
    EXPECT_EQ(runtime.application().stage().getChildAt(runtime.application().stage().numChildren() - 1), testAd());

    // chudanFlg is 1 here, so it is the auto_active_ng guard in _active() that turns the call
    // away.
    root->_active();  // an activation meanwhile does not wake the game
    EXPECT_EQ(root->chudanFlg, 1);
    long long frozenAt = runtime.application().frameCount();
    // 120 periods pass with timers and wire running, but at frame rate 0 no display frame is
    // counted.
    waitMs(5000);
    EXPECT_EQ(runtime.application().frameCount(), frozenAt);

    closeTestAd();
    frame();
    EXPECT_FALSE(testAd());
    EXPECT_FALSE(m.isVideoPlaying());
    EXPECT_EQ(root->chudanFlg, 0);
    EXPECT_EQ(runtime.application().frameRate(), 24);
    ASSERT_TRUE(root->ad_fotter->webView) << "the footer comes back";
    // The pacing time is taken at the close, not when the ad came up, so a long ad doesn't shorten
    // the wait for the next one.
    EXPECT_EQ(m.last_inter_sec, urno::AdRules::wholeSeconds(runtime.application().wallMs()));

    frames(19);
    ASSERT_TRUE(root->interLoadMC);
    EXPECT_EQ(root->interLoadMC->currentFrame(), 11);
    frames(10);
    EXPECT_FALSE(root->interLoadMC) << "the lead-out ends and the clip takes itself off";
    EXPECT_FALSE(root->getChildByName("interLoadMC"));
    waitMs(1100);
    EXPECT_TRUE(m.isAdAvailable_Inter()) << "the closed ad loads again";
    EXPECT_FALSE(root->interLoadPlay()) << "and the next one waits another 120 s";
}

TEST_F(Interstitial, WithoutALoadedAdNothingStarts) {
    // Replaces the answer before ready() sends the lookup. The ads do load; it is the weights that
    // keep any from being drawn.
    wire->on("get_reword_ver2", 200, standin::lookupBody("4,4"));
    auto& m = ready();
    waitMs(121000);
    EXPECT_TRUE(m.isAdAvailable_Inter());
    ASSERT_TRUE(root->interLoadPlay());
    frames(8 + 20);
    EXPECT_FALSE(testAd()) << "weights 4 and 4 give no draw at all";
    EXPECT_FALSE(m.isVideoPlaying());
    // With no ad to wait for, the clip still plays out and removes itself, so the game isn't left
    // behind it.
    frames(40);
    EXPECT_FALSE(root->interLoadMC);
}

TEST_F(Interstitial, OnWindowsTheAdIsOnlySimulated) {
    auto& m = ready();
    // Changed only after ready(), because a lookup made on Windows sets up no networks.
    runtime.application().device().os = "Windows 10";
    waitMs(121000);
    // ready() may already have caused calls, so the test compares against these counts.
    int chudan = root->chudanCalls, active = root->activeCalls;
    // Called directly, without the lead-in. Suspension and return both happen inside this one
    // call, so no frame is needed before the checks.
    m.sceneChangeInterDisp();
    EXPECT_EQ(root->chudanCalls, chudan + 1);
    EXPECT_EQ(root->activeCalls, active + 1);
    EXPECT_FALSE(testAd());
    EXPECT_EQ(root->chudanFlg, 0);
    EXPECT_FALSE(m.isAdTiming_Inter()) << "the interstitial clock restarted";
}
