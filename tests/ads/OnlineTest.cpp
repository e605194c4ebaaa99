/*
 * Checks push registration, the install report and the ad_ng_list request, mostly by counting
 * requests and reading the flags they leave in the root's store. Registration takes two steps
 * after _regist(): one frame brings the token and sends it, and the next delivers the server's
 * answer. Answers are scripted before a service is built or called, since AD_NG sends its request
 * while it is being built.
 */
#include "AdsFixture.h"

#include "ads/MyDB.h"
#include "ads/PushRegistrarIOS.h"
#include "runtime/app/Runtime.h"
#include "store/SharedKeys.h"

using namespace ads_test;
using urno::MyDB;
using urno::PushRegistrarIOS;

namespace {

class Online : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        runtime.application().device().manufacturer = "iOS";
        // The space and the ampersand show that the token is escaped in the address, as
        // tok%20en%261; left raw, the ampersand would cut the parameter short.
        runtime.settings().set("push_token", "tok en&1");
    }
    // Reads the same store object the services were given, so it sees what they saved.
    int stored(std::string_view key) { return root->so->data.get(key).toInt32(); }
};

}  // namespace

TEST_F(Online, ATokenIsRegisteredAndOnlyA200CountsAsDone) {
    wire->on("/APN/regist.php", 200, "OK");
    PushRegistrarIOS push(root->runtime(), "qx-urno", "1", "push.test", root->so);
    EXPECT_EQ(push.apn_div, "development");
    push._regist();
    EXPECT_EQ(stored(urno::SaveKey::pushYes), 0) << "the token comes at the next frame";
    frame();
    EXPECT_EQ(stored(urno::SaveKey::pushYes), 1);
    ASSERT_EQ(wire->countSent("/APN/regist.php"), 1);
    EXPECT_EQ(
        wire->sent.back(),
        "http://push.test/APN/regist.php?registration_id=tok%20en%261&app_id=qx-urno&client_id=1&apn_div=development");
    // The request left during the previous frame; this one brings the 200 that sets pushComp.
    frame();
    EXPECT_EQ(stored(urno::SaveKey::pushComp), 1);

    // Cleared so that a 0 at the end can only mean the 500 was not taken as done.
    root->so->data.set(urno::SaveKey::pushComp, 0);
    wire->on("/APN/regist.php", 500, "down");
    // Past the one-minute limit; otherwise no request would go out and the 500 would never be
    // tried.
    clock->advance(61000);
    push._regist();
    frames(2);
    EXPECT_EQ(stored(urno::SaveKey::pushComp), 0) << "a 500 leaves the registration pending";
}

TEST_F(Online, OneSubscriptionAMinuteAndNoneWithoutAnEnvironment) {
    wire->on("/APN/regist.php", 200, "OK");
    PushRegistrarIOS push(root->runtime(), "qx-urno", "1", "push.test", root->so);
    push._regist();
    clock->advance(30000);
    push._regist();  // 30 s later: still the same minute
    frames(3);
    EXPECT_EQ(wire->countSent("/APN/regist.php"), 1);
    // 30 s, three frames and 31 s make about 61.1 s since the first subscription.
    clock->advance(31000);
    push._regist();
    frames(3);
    EXPECT_EQ(wire->countSent("/APN/regist.php"), 2);

    // The only environment here is inside a comment, so none is found. A new registrar is built to
    // read this descriptor.
    runtime.application().device().descriptor =
        "<application xmlns=\"http://ns.urno.example/runtime/4.0\"><!--<string>production</string>--></application>";
    PushRegistrarIOS inert(root->runtime(), "qx-urno", "1", "push.test", root->so);
    EXPECT_EQ(inert.apn_div, "");
    EXPECT_FALSE(inert.remoteNotifier);
    // Two minutes rule out the one-minute limit as the reason for the silence.
    clock->advance(120000);
    inert._regist();
    frames(3);
    EXPECT_EQ(wire->countSent("/APN/regist.php"), 2);

    runtime.application().device().descriptor = kDescriptor;
    // The descriptor is valid again, so the platform alone is what stops this one.
    runtime.application().device().manufacturer = "Android Linux";
    PushRegistrarIOS android(root->runtime(), "qx-urno", "1", "push.test", root->so);
    clock->advance(120000);
    android._regist();
    frames(3);
    EXPECT_EQ(wire->countSent("/APN/regist.php"), 2) << "no notification styles: no subscription";
}

TEST_F(Online, TheInstallReportIsStoredOnlyWhenAnswered) {
    // columns: answer → install stored
    struct Row {
        int status;
        bool fail;
        int install;
    } rows[] = {{200, false, 1}, {500, false, 0}, {0, true, 0}};
    for (auto& r : rows) {
        // Reset for each row, or the 1 stored by the first would hide the later failures.
        root->so->data.set(urno::SaveKey::install, 0);
        if (r.fail)
            wire->fail("/install/");
        else
            wire->on("/install/", r.status, "");
        MyDB::_install(root->runtime().http(), "app.test", "urno", root->so, 2);
        frame();
        EXPECT_EQ(stored(urno::SaveKey::install), r.install) << r.status;
    }
    const std::string& last = wire->sent.back();
    // rfind with position 0 tests whether the address begins with this text.
    EXPECT_EQ(last.rfind("http://app.test/install/urno_install.php?ram=", 0), 0u);
    EXPECT_EQ(last.substr(last.size() - 5), "&os=2");
    // stoi stops at the ampersand, so only the number after "ram=" is read.
    int ram = std::stoi(last.substr(last.find("ram=") + 4));
    EXPECT_GE(ram, 1);
    EXPECT_LE(ram, 99999);
}

TEST_F(Online, TheNgListRetriesEvery15SecondsUntilAnAnswer) {
    wire->fail("ad_ng_list");
    urno::AD_NG ng("app.test", root.get());
    EXPECT_EQ(wire->countSent("http://app.test/api_v1/ad_ng_list.php?xram="), 1);
    frame();
    EXPECT_TRUE(ng.get_ng_list().empty());
    // The failed request left when ng was built, so 15 s later the second is due.
    waitMs(15100);
    EXPECT_EQ(wire->countSent("ad_ng_list"), 2);
    // From here answers are held back. The third request leaves at 30 s, is given up at 40 s, and
    // the fourth follows at 45 s: the retry clock keeps its 15 s beat whatever becomes of a
    // request.
    wire->hold("ad_ng_list");
    waitMs(15000);
    EXPECT_EQ(wire->countSent("ad_ng_list"), 3);
    waitMs(10100);
    EXPECT_EQ(wire->countSent("ad_ng_list"), 3) << "the 10 s limit closes it...";
    waitMs(5000);
    EXPECT_EQ(wire->countSent("ad_ng_list"), 4) << "...and the retry clock goes on";
    wire->release();
    wire->on("ad_ng_list", 200, "a\r\nb\r\n");
    waitMs(15000);
    frame();
    // The line ends are stripped, and the one closing the list adds no empty entry.
    EXPECT_EQ(ng.get_ng_list(), (std::vector<std::string>{"a", "b"}));
    int sent = wire->countSent("ad_ng_list");
    // Four retry periods pass, so a clock still running would show.
    waitMs(60000);
    EXPECT_EQ(wire->countSent("ad_ng_list"), sent) << "no more requests after an answer";
}
