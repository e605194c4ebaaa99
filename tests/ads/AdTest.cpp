#include "AdsFixture.h"

#include "runtime/app/Browser.h"
#include "runtime/web/WebView.h"

using namespace ads_test;
using urno::Ad;

namespace {

// The first link is on no list and the second contains the listed "/inner/", so one page serves
// both outcomes of a press.
const char* kLinks = "<a href=\"http://app.test/click/1\">ad</a> <a href=\"http://app.test/inner/2\">more</a>";

class Banner : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        screen(640, 1136);
        root->config.displaynHeight = 1136;
        root->config.displayWidth = 640;
        runtime.browser().setOpener([this](const std::string& url) { opened.push_back(url); });
        wire->on("/ad/urno/", 200, page("urno ad", kLinks));
        wire->on("/api_v1/ad_ng_list.php", 200, "/inner/\r\n");
    }
    void TearDown() override {
        runtime.browser().setOpener(nullptr);
        AdsFixture::TearDown();
    }
    void makeNg() { root->adNG = std::make_shared<urno::AD_NG>("app.test", root.get()); }
    void watch(Ad& ad) {
        ad.addEventListener(Ad::DISPLAY_OK, [this](rt::Event&) { events += "+"; });
        ad.addEventListener(Ad::DISPLAY_NG, [this](rt::Event&) { events += "-"; });
        ad.addEventListener(Ad::CLICK, [this](rt::Event&) { events += "c"; });
    }
    static rt::Rect port(const Ad& ad) { return ad.webView ? ad.webView->viewPort() : rt::Rect{}; }
    std::vector<std::string> opened;
    std::string events;
};

}  // namespace

TEST_F(Banner, AddressCarriesTheDeviceAndNothingLoadsUntilPlaced) {
    makeBanners();
    EXPECT_EQ(root->ad_fotter->adUrl,
              "http://app.test/ad/urno/urno_fotter.php?app_id=63&v_no=2.1.0"
              "&c_h=1136&c_w=640&s_h=960&s_w=640&d_h=1136&d_w=640&airVer=4");
    EXPECT_TRUE(wire->sent.empty());
    EXPECT_EQ(port(*root->ad_fotter).x, -1000) << "made parked";
    EXPECT_EQ(root->ad_fotter->webView->surface()->name, "urno_fotter");
    EXPECT_EQ(root->ad_300_250->webView->surface()->name, "urno_600_500_300");

    root->ad_fotter->_setDisplayFotter();
    EXPECT_EQ(wire->countSent("urno_fotter.php"), 1) << "placing a banner that never loaded loads it";
    EXPECT_NE(wire->sent[0].find(root->ad_fotter->adUrl + "&xram="), std::string::npos);
    // The page arrives here, yet the banner stays hidden: loading and starting are separate
    // conditions, and both must hold before it shows.
    frame();
    EXPECT_EQ(root->ad_fotter->compFlg, 1);
    EXPECT_EQ(port(*root->ad_fotter).y, -2000) << "not started: hidden";
    makeNg();
    watch(*root->ad_fotter);
    root->ad_fotter->_start();
    rt::Rect r = port(*root->ad_fotter);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 948);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 100);
    EXPECT_EQ(events, "+");
    EXPECT_EQ(wire->countSent("urno_fotter.php"), 1) << "a good page is not fetched again by a start";
}

TEST_F(Banner, StartWithoutTheNgListIsAProgrammingError) {
    makeBanners();
    EXPECT_THROW(root->ad_fotter->_start(), std::logic_error);
}

TEST_F(Banner, ErrorPagesHideAndRetryAfterTenTicks) {
    wire->on("urno_fotter", 200, page("404 Not Found"));
    makeBanners();
    makeNg();
    Ad& ad = *root->ad_fotter;
    watch(ad);
    ad._setDisplayFotter();
    ad._start();
    frame();
    EXPECT_EQ(ad.ngFlg, 1);
    EXPECT_EQ(port(ad).y, -2000);
    EXPECT_EQ(events, "-");
    int before = wire->countSent("urno_fotter.php");
    // The timer ticks every 10 seconds. 99 seconds hold nine ticks, and the 1.1 seconds added
    // below pass the tenth at 100.
    waitMs(99000);
    EXPECT_EQ(wire->countSent("urno_fotter.php"), before) << "nine ticks: no retry yet";
    // Changed before the tenth tick, so that the retry itself gets the good page.
    wire->on("urno_fotter", 200, page("urno ad"));
    waitMs(1100);
    EXPECT_EQ(wire->countSent("urno_fotter.php"), before + 1) << "the tenth tick retries";
    frame();
    EXPECT_EQ(ad.ngFlg, 0);
    EXPECT_EQ(port(ad).y, 948);
}

TEST_F(Banner, AGoodPageSurvivesALaterEmptyTitleAndAnError) {
    makeBanners();
    makeNg();
    Ad& ad = *root->ad_fotter;
    ad._setDisplayFotter();
    ad._start();
    frame();
    ASSERT_EQ(ad.compFlg, 1);
    ad._onComplete();  // a second report of the same view
    EXPECT_EQ(ad.compFlg, 1);
    EXPECT_EQ(port(ad).y, 948);
    ad._onError();
    EXPECT_EQ(ad.ngFlg, 0);
    EXPECT_EQ(port(ad).y, 948) << "an error after a good page is ignored";
}

TEST_F(Banner, ReloadIntervalsCountTicksAndAHangingLoadBlocksFiveSeconds) {
    makeBanners();
    makeNg();
    Ad& ad = *root->ad_300_250;
    ad._set(170, 500, 300, 250, 120);
    ad._start();
    frame();
    EXPECT_EQ(ad.reload_sec, 120);
    int loads = wire->countSent("width=300");
    // reload_sec counts 10-second ticks despite its name: 120 of them are 1200 seconds, and this
    // wait stops at 1190.
    waitMs(119 * 10000.0);
    EXPECT_EQ(wire->countSent("width=300"), loads) << "120 ticks, not 120 seconds";
    waitMs(10000);
    EXPECT_EQ(wire->countSent("width=300"), loads + 1);

    wire->hold("width=300");
    ad._reload();
    int held = wire->countSent("width=300");
    waitMs(3000);
    // The refused call must not restart the 5-second count. The load is 3 seconds old here and 5.1
    // at the next call, which would be refused too if the age began again.
    ad._reload();
    EXPECT_EQ(wire->countSent("width=300"), held) << "a load under 5 s old is left to finish";
    waitMs(2100);
    ad._reload();
    EXPECT_EQ(wire->countSent("width=300"), held + 1) << "after 5 s it is stopped and started anew";
    wire->release();
}

TEST_F(Banner, LinksGoToTheBrowserOnlyOnceTheListIsIn) {
    wire->hold("ad_ng_list");
    makeBanners();
    makeNg();
    Ad& ad = *root->ad_fotter;
    watch(ad);
    ad._setDisplayFotter();
    ad._start();
    frame();
    auto links = ad.webView->links();
    ASSERT_EQ(links.size(), 2u);
    // Pressed one unit inside the link's corner, so that the point is surely within its bounds.
    EXPECT_TRUE(ad.webView->pressAt(links[0].bounds.x + 1, links[0].bounds.y + 1));
    EXPECT_TRUE(opened.empty()) << "no list yet: the view follows the link itself";
    EXPECT_EQ(ad.webView->location(), "http://app.test/click/1");

    wire->release();
    frame();
    ASSERT_EQ(root->adNG->get_ng_list(), (std::vector<std::string>{"/inner/"}));
    // The press above took the view to the click page; the ad page has to be loaded again before
    // its links can be pressed.
    ad._reload();
    frame();
    // Drops what the earlier loads and the first press logged, so a 'c' at the end can only come
    // from the presses below.
    events.clear();
    links = ad.webView->links();
    ad.webView->pressAt(links[1].bounds.x + 1, links[1].bounds.y + 1);
    EXPECT_TRUE(opened.empty()) << "a listed fragment stays in the view";
    ad._reload();
    frame();
    // Read again after each reload, because the links belong to the page now shown.
    links = ad.webView->links();
    std::string shown = ad.webView->location();
    ad.webView->pressAt(links[0].bounds.x + 1, links[0].bounds.y + 1);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://app.test/click/1"}));
    EXPECT_EQ(ad.webView->location(), shown) << "the change was cancelled";
    EXPECT_NE(events.find('c'), std::string::npos);
}

TEST_F(Banner, SuspendAndResume) {
    makeBanners();
    makeNg();
    Ad& idle = *root->ad_600_500;
    idle._chudan();
    EXPECT_EQ(idle.chudanFlg, 0) << "a banner whose timer never started is not suspended";

    Ad& ad = *root->ad_fotter;
    ad._setDisplayFotter();
    ad._start();
    frame();
    ad._chudan();
    EXPECT_EQ(ad.chudanFlg, 1);
    EXPECT_EQ(port(ad).y, -2000);
    ad._start();
    EXPECT_EQ(port(ad).y, 948) << "starting a suspended banner with a good page shows it";
    EXPECT_EQ(ad.chudanFlg, 1);
    ad._onActive();
    EXPECT_EQ(ad.chudanFlg, 0);

    // While an interstitial plays the view goes altogether, and comes back.
    auto* mediator = urno::VideoRewardsPlusAdxOnly::getInstance(root->runtime());
    root->videoRewards = mediator;
    mediator->fukki_no_ad = 1;
    ad._chudan();
    EXPECT_FALSE(ad.webView);
    EXPECT_EQ(ad.ngFlg, 99);
    mediator->fukki_no_ad = 0;
    int loads = wire->countSent("urno_fotter.php");
    ad._onActive();
    ASSERT_TRUE(ad.webView);
    EXPECT_EQ(wire->countSent("urno_fotter.php"), loads + 1);
    frame();
    EXPECT_EQ(port(ad).y, 948);
}

TEST_F(Banner, TheTimerStopsItselfWhileTheGameIsSuspended) {
    makeBanners();
    makeNg();
    Ad& ad = *root->ad_fotter;
    ad._setDisplayFotter();
    ad._start();
    frame();
    // Only the root's flag is set and the banner itself is not told. Its timer finds out at the
    // next tick, stops and resets its count, and runs again only after _onActive.
    root->chudanFlg = 1;
    waitMs(10000);
    EXPECT_FALSE(ad.timer->running());
    EXPECT_EQ(ad.timerCnt, 0);
    root->chudanFlg = 0;
    ad._onActive();
    EXPECT_TRUE(ad.timer->running());
}
