/*
 * Gives each test its own store folder, clock, wire and root on one runtime, and plays time in
 * steps of 1000/24 ms. A test scripts answers on wire, builds services on the root, then calls
 * frame() or waitMs(), which fire timers, deliver answers and run the display frame. Services
 * reach back through the AdHost overrides, and _chudan() and _active() flip chudanFlg and the
 * frame rate between suspended and running. Services hold raw pointers to the root, so TearDown
 * lets go of them first.
 */
#pragma once
// A small root standing in for Main, a virtual clock, a scripted wire and a
// fresh store folder: enough to play the ads and online services frame by
// frame without the whole game.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "ads/AD_NG.h"
#include "ads/Ad.h"
#include "ads/AdHost.h"
#include "ads/VideoRewardIDAdxOnly.h"
#include "ads/VideoRewardsPlusAdxOnly.h"
#include "runtime/adext/AdExtension.h"
#include "runtime/app/Application.h"
#include "runtime/app/Random.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Settings.h"
#include "runtime/app/Timer.h"
#include "runtime/display/MovieClip.h"
#include "runtime/net/ScriptedHttp.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/storage/SharedObjectStore.h"
#include "store/MyFileObject.h"

namespace ads_test {

// Inside CDATA an XML parser treats the comment marks as plain text, so whoever reads the
// environment has to skip the commented production value itself. OnlineTest expects "development"
// from this text.
inline const char* kDescriptor =
    "<?xml version=\"1.0\"?>\n<application xmlns=\"http://ns.urno.example/runtime/4.0\">\n"
    "<iPhone><Entitlements><![CDATA[\n<key>aps-environment</key>\n"
    "<!--<string>production</string>-->\n<string>development</string>\n]]></Entitlements></iPhone>\n"
    "</application>\n";

// What Main does for the services, and no more.
class FakeRoot : public rt::MovieClip, public urno::AdHost {
public:
    explicit FakeRoot(rt::Runtime& runtime) : urno::AdHost(runtime) {}
    Config config;
    int32_t chudanFlg = 0;
    double totalMakeMoney = 0;
    std::shared_ptr<MyFileObject> so;
    // Both counters go up before any guard, so they also count calls that change nothing.
    int chudanCalls = 0, activeCalls = 0;

    Config adConfig() const override { return config; }
    rt::DisplayObjectContainer& adRootClip() override { return *this; }
    int32_t adChudanFlg() const override { return chudanFlg; }
    double adTotalMakeMoney() const override { return totalMakeMoney; }
    std::shared_ptr<MyFileObject> adStore() override { return so; }
    // The flag is set before the banners are told, so a nested or repeated call stops at the
    // guard. Frame rate 0 stops display frames, while frame() still plays timers, the wire and
    // posted work.
    void _chudan() override {
        ++chudanCalls;
        if (chudanFlg == 1) return;
        chudanFlg = 1;
        ad_chudan_all();
        timeUpdate();
        runtime().application().setFrameRate(0);
    }
    // Stays suspended while the mediator holds auto_active_ng at 1, which is how an activation
    // behind an open ad is ignored. Otherwise it clears the flag, lets the lookup's retry go on
    // through _fukki(), and restarts the frames. Banners return only if no full-screen ad is up,
    // since they would otherwise show over it.
    void _active() override {
        ++activeCalls;
        if (chudanFlg == 0) return;
        if (videoRewards && videoRewards->auto_active_ng == 1) return;
        chudanFlg = 0;
        if (videoRewards && videoRewards->videoNG) videoRewards->videoNG->_fukki();
        runtime().application().setFrameRate(24);
        if (!fullScreenAdUp()) ad_active_all();
        timeUpdate(1);
    }
};

class AdsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static int n = 0;
        // The process id keeps test programs running side by side apart, and the counter separates
        // the tests within one process.
        dir = std::filesystem::temp_directory_path() /
              ("urno-ads-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        MyFileObject::resetAll();
        runtime.closeSharedObjects();
        runtime.files().setIo(nullptr);
        runtime.files().setFolder(dir);
        // The clock, the device fields and the stage child below are all set on the renewed
        // application, so this call has to precede them.
        runtime.renewApplication();
        clock = std::make_shared<rt::VirtualClock>();
        runtime.application().setClock(clock);
        runtime.application().device().descriptor = kDescriptor;
        runtime.application().device().manufacturer = "Android Linux";
        runtime.application().device().os = "Linux";
        runtime.settings().clear();
        // A fixed seed makes random draws come out the same on each run.
        rt::seedRandom(7);
        runtime.renewAdExtension();
        urno::VideoRewardsPlusAdxOnly::resetInstance();
        // Static, so a value from an earlier test would otherwise carry over into the addresses.
        urno::Ad::airVer = 0;
        wire = &rt::ScriptedHttp::install(runtime.http());
        root = std::make_shared<FakeRoot>(runtime);
        root->name = "main";
        root->config.domain = "app.test";
        root->config.click_host_marker = "adnet.test";
        runtime.application().stage().addChild(root);
        root->so = MyFileObject::getLocal(runtime, "urno");
    }
    void TearDown() override {
        // These objects were given root.get(), so they go while the root still exists.
        root->ad_600_500.reset();
        root->ad_300_250.reset();
        root->ad_fotter.reset();
        root->adNG.reset();
        root->ad_zengamen.reset();
        root->ad_appJisha.reset();
        root->interLoadMC.reset();
        root.reset();
        urno::VideoRewardsPlusAdxOnly::resetInstance();
        runtime.http().setTransport(nullptr);
        MyFileObject::resetAll();
        runtime.closeSharedObjects();
        runtime.renewApplication();
        runtime.settings().clear();
        std::error_code ec;
        // With the error code overload a folder that can't be removed doesn't throw out of the
        // teardown.
        std::filesystem::remove_all(dir, ec);
    }

    // The screen geometry Main would have computed.
    void screen(int w, int h) {
        auto& d = runtime.application().device();
        d.screenWidth = w;
        d.screenHeight = h;
        runtime.application().stage().setScreen(w, h);
    }

    // One frame period as the runner plays it: timers, the wire, posted
    // work, then the frame when the frame clock runs.
    void frame() {
        rt::Application& app = runtime.application();
        // From wherever the clock stands: a test may have moved it on.
        double end = clock->now() + 1000.0 / 24.0;
        // Each timer sees its own due time as the present. The max keeps the clock from running
        // backwards for an overdue timer: with the clock at 5000 and a timer due at 4990, it stays
        // at 5000.
        app.fireTimersUntil(end, [&](double due) { clock->setNow(std::max(due, clock->now())); });
        clock->setNow(end);
        runtime.http().pump();
        // A page that came is read and laid out in a helper process; its
        // end belongs to this period, as the runner's settle makes it.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // This waits in real time while the virtual clock stands still, so a slow helper doesn't
        // use up a service's time limit. After 20 s the frame goes on regardless.
        while (runtime.http().holding() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            runtime.http().pump();
        }
        app.runPosted();
        if (app.frameRate() > 0) app.runFrame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Rounds to the nearest whole frame, so the time played can fall a little short: 1100 ms gives
    // 26 frames, about 1083 ms, and 2900 ms gives 70 frames, about 2917 ms.
    void waitMs(double ms) { frames(static_cast<int>(ms * 24 / 1000 + 0.5)); }

    // The banners as Main makes them.
    void makeBanners() {
        std::string q = "?app_id=63&v_no=2.1.0";
        rt::Stage* st = &runtime.application().stage();
        root->ad_600_500 = std::make_shared<urno::Ad>(root.get(), st, "http://app.test/ad/urno/urno_600_500.php" + q);
        // Uses the same page as the 600 banner; the added width parameter tells them apart.
        root->ad_300_250 =
            std::make_shared<urno::Ad>(root.get(), st, "http://app.test/ad/urno/urno_600_500.php" + q + "&width=300");
        root->ad_fotter = std::make_shared<urno::Ad>(root.get(), st, "http://app.test/ad/urno/urno_fotter.php" + q);
    }

    // Declared first and so destroyed last: the root keeps a reference to it.
    rt::Runtime runtime;
    std::filesystem::path dir;
    std::shared_ptr<rt::VirtualClock> clock;
    rt::ScriptedHttp* wire = nullptr;
    std::shared_ptr<FakeRoot> root;
};

// The title matters to the tests: a failed page is marked by its title alone, with the status
// still 200.
inline std::string page(const std::string& title, const std::string& body = "") {
    return "<html><head><title>" + title + "</title></head><body style=\"margin:0\">" + body + "</body></html>";
}

}  // namespace ads_test
