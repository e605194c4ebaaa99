/*
 * Checks the two full-screen web frames, the offer in ad_zengamen and the promotion in
 * ad_appJisha, and how they suspend and resume the banners. startUp() builds everything, _start()
 * puts a frame up, and the next frame() delivers the page. After that stat reads 2 for a page that
 * is up and 9 for a failed one. A closed frame is parked at x -3000, and the footer's view
 * position tells whether the banners are running.
 */
#include "AdsFixture.h"

#include "ads/AdAppJisha.h"
#include "ads/AdZengamen.h"
#include "ads/Appjisha.h"
#include "ads/Zengamen.h"
#include "runtime/app/Browser.h"
#include "runtime/display/Bitmap.h"
#include "runtime/web/WebView.h"

using namespace ads_test;
using urno::Appjisha;
using urno::Zengamen;

namespace {

class FullScreen : public AdsFixture {
protected:
    void SetUp() override {
        // The base comes first because it installs the wire and the root used below.
        AdsFixture::SetUp();
        runtime.browser().setOpener([this](const std::string& url) { opened.push_back(url); });
        wire->on("/ad/urno/", 200, page("urno ad"));
        wire->on("ad_ng_list", 200, "/inner/\r\n");
        // One link goes to the configured domain and one to click_host_marker, the two cases the
        // offer has to route differently.
        wire->on("/app_cm/", 200,
                 page("urno full screen",
                      "<a href=\"http://app.test/click/z\">play</a> "
                      "<a href=\"http://adnet.test/c\">net</a>"));
        wire->on("/prof/", 200, page("urno apps", "<a href=\"http://app.test/click/p\">app</a>"));
    }
    void TearDown() override {
        // The opener captures this fixture, so it is removed before the rest is taken down.
        runtime.browser().setOpener(nullptr);
        AdsFixture::TearDown();
    }
    // Main's start-up order: the full-screen frame, the banners, the list,
    // the promotion frame; the footer placed and started.
    void startUp() {
        rt::Stage* st = &runtime.application().stage();
        root->ad_zengamen = std::make_shared<Zengamen>(root.get(), st, "app.test", 63, "2.1.0");
        makeBanners();
        root->ad_fotter->_setDisplayFotter();
        root->adNG = std::make_shared<urno::AD_NG>("app.test", root.get());
        root->ad_appJisha =
            Appjisha::make(root.get(), st, "app.test", 63, "2.1.0", 1, rt::BitmapData::solid(640, 1160, 0xFF000000),
                           rt::BitmapData::solid(64, 64, 0xFFFF0000), rt::BitmapData::solid(300, 40, 0xFFFFFF00));
        // The list is requested when AD_NG is built, and this frame brings its answer before the
        // footer starts.
        frame();
        root->ad_fotter->_start();
    }
    // Suspended banners keep their view but move it off the top. An interstitial removes the view
    // altogether, so this may be asked only while webView is set.
    bool footerShown() const { return root->ad_fotter->webView->viewPort().y > 0; }
    std::vector<std::string> opened;
};

}  // namespace

// The layout is 640 wide, so a 1080 x 2400 screen is 2400 * 640 / 1080 = 1422 high, the d_h in the
// offer's address. The screen is set before startUp() because the frames are built there.
TEST_F(FullScreen, AddressesFollowTheScreen) {
    screen(1080, 2400);
    startUp();
    EXPECT_EQ(root->ad_zengamen->adZengamen->adUrl,
              "http://app.test/app_cm/300x250_disp_ver2.php?app_id=63&d_h=1422&d_w=640&v_no=2.1.0&airVer=4");
    EXPECT_EQ(root->ad_appJisha->adUrl,
              "http://app.test/prof/index_ver3.php?app_id=63&v_no=2.1.0&width=620&height=1040&airVer=4");
    auto& aj = *root->ad_appJisha->adZengamen;
    // (640 - 620) / 2 = 10, so the page area is centred.
    EXPECT_EQ(aj.adX, 10);
    // On the default screen the same area starts at y 100, as the promotion test below sees.
    EXPECT_EQ(aj.adY, 100 - 100) << "the page area moves up with the taller display";
    EXPECT_EQ(aj.adW, 620);
    EXPECT_EQ(aj.adH, 1040);
}

TEST_F(FullScreen, OfferShowsThePageAndSuspendsTheBanners) {
    startUp();
    // Without this check, a footer that never started would pass for a suspended one further down.
    ASSERT_TRUE(footerShown());
    Zengamen& z = *root->ad_zengamen;
    z._start();
    EXPECT_EQ(z.x, 0);
    EXPECT_EQ(z.parent(), root.get());
    // The last child is drawn on top, so the offer covers the rest of the root.
    EXPECT_EQ(root->getChildIndex(&z), root->numChildren() - 1);
    EXPECT_EQ(z.adZengamen->StartFlg, 1);
    frame();
    EXPECT_EQ(z.stat, 2);
    EXPECT_TRUE(z.getChildByName("ad_waku")->visible);
    EXPECT_FALSE(footerShown()) << "the banners wait while the page is up";
    rt::Rect port = z.adZengamen->webView->viewPort();
    // 80 + 480 + 80 = 640: the page is centred on the layout.
    EXPECT_EQ(port.x, 80);
    EXPECT_EQ(port.y, 300);
    EXPECT_EQ(port.width, 480);

    auto links = z.adZengamen->webView->links();
    ASSERT_EQ(links.size(), 2u);
    // The position comes from the link's own bounds, so the test doesn't depend on text layout;
    // the extra pixel lands inside the link, not on its edge.
    z.adZengamen->webView->pressAt(links[0].bounds.x + 1, links[0].bounds.y + 1);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://app.test/click/z"})) << "the maker's link goes to the browser";
    EXPECT_EQ(z.adZengamen->webView->location(), z.adZengamen->adUrl_ram);
    // Scripted before the press, because the press itself makes the view load this address.
    wire->on("adnet.test", 200, page("ad network"));
    z.adZengamen->webView->pressAt(links[1].bounds.x + 1, links[1].bounds.y + 1);
    EXPECT_EQ(opened.size(), 1u) << "the ad network's own links stay in the view";
    EXPECT_EQ(z.adZengamen->webView->location(), "http://adnet.test/c");
    frame();
    // A page reached by a link doesn't disturb the state of the offer.
    EXPECT_EQ(z.stat, 2);

    // The close button, pressed like a finger.
    auto waku = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(z.getChildByName("ad_waku"));
    auto close = waku->getChildByName("close_btn");
    // The event lives only until this statement ends, which is enough because the handlers run
    // inside dispatchEvent.
    close->dispatchEvent(*std::make_unique<rt::Event>(rt::Event::MOUSE_DOWN, true));
    EXPECT_FALSE(z.parent());
    EXPECT_EQ(z.x, -3000);
    EXPECT_EQ(z.adZengamen->StartFlg, 0);
    EXPECT_FALSE(z.adZengamen->webView);
    EXPECT_TRUE(footerShown()) << "closing resumes the banners";
}

TEST_F(FullScreen, ASlowPageClosesAfterThreeSecondsAndAFailureEndsTheRun) {
    startUp();
    Zengamen& z = *root->ad_zengamen;
    // The answer is held back, so only the time limit can close the frame.
    wire->hold("/app_cm/");
    z._start();
    // 70 frames come to about 2917 ms, just under the limit; the 5 frames of the next wait bring
    // it to 3125 ms, just over.
    waitMs(2900);
    EXPECT_EQ(z.x, 0);
    waitMs(200);
    EXPECT_EQ(z.x, -3000) << "not up within 3 s: closed";
    EXPECT_EQ(z.stat, 0) << "...but not failed: the next offer tries again";
    EXPECT_TRUE(footerShown());
    wire->release();
    frame();

    // Status 200 with an error title: the failure has to be recognised from the title.
    wire->on("/app_cm/", 200, page("Error: Not Found"));
    z._start();
    frame();
    EXPECT_EQ(z.stat, 9);
    EXPECT_EQ(z.x, -3000);
    EXPECT_TRUE(footerShown());
    // Taken after the failure, so an unchanged count proves that the next _start() sends nothing.
    int loads = wire->countSent("/app_cm/");
    z._start();
    frame();
    EXPECT_EQ(wire->countSent("/app_cm/"), loads) << "after a failure nothing more is loaded this run";
    EXPECT_EQ(z.x, -3000);
    EXPECT_TRUE(footerShown()) << "and no banner is suspended";
}

TEST_F(FullScreen, ThePromotionIsFetchedOnceAndAgainAfterItsViewIsDeleted) {
    startUp();
    Appjisha& a = *root->ad_appJisha;
    root->call_appJisha_start();
    a._start();
    EXPECT_FALSE(footerShown());
    frame();
    EXPECT_EQ(a.stat, 2);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.adZengamen->webView->viewPort().y, 100);
    // Stopping parks both the frame and its web view, at y -2000, but keeps the view with its
    // page. That is why the second opening needs no request.
    a.call_stop(0);
    EXPECT_EQ(a.x, -3000);
    EXPECT_TRUE(footerShown());
    EXPECT_EQ(a.adZengamen->webView->viewPort().y, -2000);
    root->call_appJisha_start();
    a._start();
    frame();
    EXPECT_EQ(wire->countSent("/prof/"), 1) << "the second opening shows the kept page";
    EXPECT_EQ(a.stat, 2);
    a.call_stop(0);
    // With the view gone the kept page is gone too, so the next start has to fetch it again and
    // the count reaches 2.
    a.adZengamen->_deleteWebView();  // as an interstitial does
    a._start();
    frame();
    EXPECT_EQ(wire->countSent("/prof/"), 2);
}

TEST_F(FullScreen, APromotionErrorLeavesTheFrameUpUntilClosed) {
    // This title shares only "Not Found" with the offer's error page, and it must still count as a
    // failure. It replaces the answer from SetUp before anything is loaded.
    wire->on("/prof/", 200, page("サーバー: Not Found"));
    startUp();
    Appjisha& a = *root->ad_appJisha;
    a._start();
    frame();
    EXPECT_EQ(a.stat, 9);
    // Unlike the offer, which closes itself on an error, the promotion stays in place with its
    // loading clip showing.
    EXPECT_EQ(a.x, 0);
    EXPECT_TRUE(a.getChildByName("loading")->visible);
    wire->on("/prof/", 200, page("urno apps"));
    // A stat of 9 doesn't bar the promotion from loading again, as it does the offer.
    a._start();
    frame();
    EXPECT_EQ(a.stat, 2) << "the next start loads again";
}

TEST_F(FullScreen, ASceneSwitchStopsAnOverlayWithoutResumingBanners) {
    startUp();
    root->ad_zengamen->_start();
    frame();
    ASSERT_FALSE(footerShown());
    // Parks the offer and clears StartFlg, but leaves stat at 2 and the banners suspended. The
    // stat left behind doesn't count as a kept page, so the start below sends a second request.
    root->shutAdOverlays();
    EXPECT_EQ(root->ad_zengamen->x, -3000);
    EXPECT_EQ(root->ad_zengamen->adZengamen->StartFlg, 0);
    EXPECT_EQ(root->ad_zengamen->stat, 2);
    EXPECT_FALSE(footerShown()) << "the next screen starts its own banners";
    root->ad_zengamen->_start();
    frame();
    EXPECT_EQ(wire->countSent("/app_cm/"), 2) << "the next start loads again";
}
