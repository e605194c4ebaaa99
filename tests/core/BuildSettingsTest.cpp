// The pages the game opens: a build without servers opens pages shipped
// with the game, one with servers opens theirs.
#include "core/BuildSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/app/Application.h"
#include "runtime/app/Browser.h"
#include "runtime/app/Host.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Settings.h"

using urno::BuildSettings;
using namespace std::string_literals;

namespace {

// Cuts the scheme off the URL and reads the rest as a path. Another scheme gives "", and so does a
// file that can't be opened, so a search in the result fails the test in both cases.
std::string shippedText(const std::string& url) {
    const std::string scheme = "file://";
    if (url.compare(0, scheme.size(), scheme) != 0) return "";
    std::ifstream in(url.substr(scheme.size()));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(BuildSettings, HostsReservedNeverToResolveMeanNoServer) {
    // columns: host, placeholder?
    struct Row {
        const char* host;
        bool placeholder;
    } rows[] = {
        {"app.urno.example", true},
        {"www.urno.example:8080", true},
        {"EXAMPLE", true},
        {"x.invalid", true},
        {"", true},
        {"app.urno.example.", true},
        {"127.0.0.1:8765", false},
        {"app.maker.test", false},
        {"example.com", false},
        {"notexample", false},
        {"www.example.jp", false},
    };
    for (const Row& r : rows) EXPECT_EQ(BuildSettings::placeholderHost(r.host), r.placeholder) << r.host;
}

TEST(BuildSettings, PrivacyPageIsShippedUnlessTheBuildHasAWebHost) {
    rt::Runtime runtime;
    // A placeholder host must give the same URL as shippedPage. The text is then read from disk as
    // well, because a well-formed URL could still lead to no file.
    std::string local = BuildSettings::privacyPage(runtime, "www.urno.example");
    EXPECT_EQ(local, BuildSettings::shippedPage(runtime, "privacy.html"));
    EXPECT_NE(shippedText(local).find("プライバシーポリシー"), std::string::npos) << local << " is a real page";
    EXPECT_NE(shippedText(BuildSettings::noServerPage(runtime)).find("no server"), std::string::npos)
        << BuildSettings::noServerPage(runtime);
    EXPECT_EQ(BuildSettings::privacyPage(runtime, "www.maker.test"), "http://www.maker.test/app_p/privacy.html");
}

// What the host is asked to open: the pages the game ships, from the runtime
// that was told of them, and no other local file.
struct RecordingHost : rt::Host {
    std::vector<std::string> opened;
    void install(rt::Runtime&) override {}
    void present(rt::Stage&) override {}
    // Records instead of opening, so the list holds, in order, what the browser let through.
    void openUrl(const std::string& url) override { opened.push_back(url); }
};

TEST(BuildSettings, TheBrowserOpensNoLocalFileButTheShippedPages) {
    rt::Runtime runtime, other;
    RecordingHost host, otherHost;
    runtime.application().setHost(&host);
    other.application().setHost(&otherHost);
    const std::string page = BuildSettings::shippedPage(runtime, "privacy.html");
    // What stays is the URL up to the file name, used below for a path that starts in the shipped
    // folder and climbs out with "../".
    const std::string folder = page.substr(0, page.size() - std::string("privacy.html").size());
    for (const std::string& url : {page, "file:///etc/passwd"s, folder + "../../../etc/passwd", "file:///tmp/x.html"s})
        runtime.browser().open(url);
    // The page was asked for through runtime alone, so this one refuses the same URL. The https
    // address passes, since the limit concerns local files.
    other.browser().open(page);
    other.browser().open("https://www.maker.test/");
    EXPECT_EQ(host.opened, std::vector<std::string>{page});
    EXPECT_EQ(otherHost.opened, std::vector<std::string>{"https://www.maker.test/"})
        << "the other runtime ships no pages";
}

// The names the program takes are the game's table (and the runtime's own
// push_token), and a value given for one replaces the build's.
TEST(BuildSettings, TheGameDeclaresTheNamesItTakes) {
    rt::Settings settings;
    BuildSettings::declare(settings);
    for (const char* name :
         {"domain", "push_domain", "web_host", "cross_promotion0", "cross_promotion1", "cross_promotion2",
          "cross_promotion3", "cross_promotion4", "click_host_marker", "push_token"})
        EXPECT_TRUE(settings.known(name)) << name;
    // Case matters in names, and the numbered ones stop at 4, so cross_promotion5 is one past the
    // end.
    for (const char* name : {"", "nonsense", "Domain", "cross_promotion5", "ad_quota"})
        EXPECT_FALSE(settings.known(name)) << name;

    // Clearing drops the given values but keeps the build's own, which the getters fall back to.
    settings.clear();
    EXPECT_EQ(BuildSettings::webHost(settings), "www.urno.example") << "this build's value";
    EXPECT_EQ(BuildSettings::crossPromotion(settings, 4), "https://www.urno.example/app/4");
    EXPECT_EQ(BuildSettings::crossPromotion(settings, 5), "");
    settings.set("web_host", "www.maker.test");
    settings.set("cross_promotion2", "https://maker.test/2");
    EXPECT_EQ(BuildSettings::webHost(settings), "www.maker.test");
    EXPECT_EQ(BuildSettings::crossPromotion(settings, 2), "https://maker.test/2");
    settings.clear();
}
