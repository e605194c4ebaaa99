/*
 * Checks interstitial ads and push-token delivery against a simulated clock, so delays and
 * next-frame callbacks are reached by stepping time instead of waiting. Each test builds its own
 * VirtualApp, and listeners write what arrives into a string that is compared between steps. The
 * ad test is one continuous sequence: every step relies on the time and ad state left by the one
 * before.
 */
#include <gtest/gtest.h>

#include "runtime/adext/AdExtension.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Settings.h"
#include "runtime/push/RemoteNotifier.h"

using namespace rt;

namespace {
struct VirtualApp {
    Runtime runtime;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    VirtualApp() { runtime.application().setClock(clock); }
    // `ms` is an absolute time, not a step. The clock is set to each timer's due time as it fires,
    // so a callback reads its own moment; posted work runs last, with the clock at `ms`.
    void until(double ms) {
        runtime.application().fireTimersUntil(ms, [&](double due) { clock->setNow(due); });
        clock->setNow(ms);
        runtime.application().runPosted();
    }
};
}  // namespace

TEST(AdExtension, TestAdsLoadShowAndCloseAboveTheGame) {
    VirtualApp app;
    auto ad = InterstitialAd::create(app.runtime);
    EXPECT_THROW(ad->load(AdRequest::defaultRequest()), std::logic_error) << "the platform first";
    EXPECT_THROW(app.runtime.adExtension().initialize(""), std::invalid_argument);
    app.runtime.adExtension().initialize("key");
    std::string seen;
    // Names are appended in order of arrival, so one comparison checks both which events came and
    // their sequence.
    for (const char* t : {AdEvent::LOADED, AdEvent::FAILED, AdEvent::OPENED, AdEvent::CLOSED})
        ad->addEventListener(t, [&seen, t](Event&) { seen += std::string(t) + ";"; });
    ad->load(AdRequest::defaultRequest());
    app.until(2000);
    EXPECT_EQ(seen, "adFailedToLoad;") << "no unit id, no ad";
    EXPECT_FALSE(ad->show());
    seen.clear();
    ad->setAdUnitId("unit/1");
    // Requested at 2000: still pending at 2500, ready by 3100.
    ad->load(AdRequest::defaultRequest());
    app.until(2500);
    EXPECT_FALSE(ad->isLoaded()) << "loading takes a moment";
    app.until(3100);
    ASSERT_TRUE(ad->isLoaded());
    Stage& stage = app.runtime.application().stage();
    auto game = std::make_shared<Sprite>();
    stage.addChild(game);
    ASSERT_TRUE(ad->show());
    EXPECT_FALSE(ad->show()) << "one at a time";
    auto page = stage.getChildByName("testInterstitial");
    ASSERT_TRUE(page);
    EXPECT_EQ(stage.getChildIndex(page.get()), stage.numChildren() - 1);
    app.until(3200);
    auto btn = std::static_pointer_cast<DisplayObjectContainer>(page)->getChildByName("close_btn");
    Rect b = btn->getBounds();
    // The press alone closes the page, with no release. The page leaves the stage at once, but the
    // closed event waits for the next `until`.
    stage.pointerDown(b.x + 5, b.y + 5);
    EXPECT_FALSE(stage.getChildByName("testInterstitial"));
    EXPECT_EQ(seen, "adLoaded;adOpened;") << "closed arrives between frames";
    app.until(3300);
    EXPECT_EQ(seen, "adLoaded;adOpened;adClosed;");
    EXPECT_FALSE(ad->isLoaded()) << "a shown ad must be loaded again";
}

TEST(RemoteNotifier, TokenOnIosAtTheNextFrameNothingElsewhere) {
    VirtualApp app;
    app.runtime.settings().set("push_token", "abc");
    // columns: manufacturer → styles, token delivered
    struct Row {
        const char* maker;
        bool ios;
    } rows[] = {{"iOS", true}, {"Android Linux", false}, {"Linux", false}};
    for (auto& r : rows) {
        app.runtime.application().device().manufacturer = r.maker;
        RemoteNotifier n(app.runtime);
        std::string token;
        n.addEventListener(RemoteNotificationEvent::TOKEN,
                           [&](Event& e) { token = static_cast<RemoteNotificationEvent&>(e).tokenId; });
        EXPECT_EQ(n.supportedNotificationStyles().empty(), !r.ios) << r.maker;
        n.subscribe({});
        EXPECT_EQ(token, "") << "not before the next frame";
        app.runtime.application().runPosted();
        EXPECT_EQ(token, r.ios ? "abc" : "") << r.maker;
    }
    auto gone = std::make_unique<RemoteNotifier>(app.runtime);
    // The last row left "Linux" here, where no token is delivered; only with iOS does the
    // destroyed notifier have a delivery pending.
    app.runtime.application().device().manufacturer = "iOS";
    gone->subscribe({});
    gone.reset();
    app.runtime.application().runPosted();  // must not reach the destroyed notifier
}
