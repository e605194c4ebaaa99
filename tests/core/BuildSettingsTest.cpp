// The pages the game opens: a build without servers opens pages shipped
// with the game, one with servers opens theirs.
#include "core/BuildSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/app/Browser.h"
#include "runtime/app/Settings.h"

using urno::BuildSettings;
using namespace std::string_literals;

namespace {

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
    std::string local = BuildSettings::privacyPage("www.urno.example");
    EXPECT_EQ(local, BuildSettings::shippedPage("privacy.html"));
    EXPECT_NE(shippedText(local).find("プライバシーポリシー"), std::string::npos) << local << " is a real page";
    EXPECT_NE(shippedText(BuildSettings::noServerPage()).find("no server"), std::string::npos)
        << BuildSettings::noServerPage();
    EXPECT_EQ(BuildSettings::privacyPage("www.maker.test"), "http://www.maker.test/app_p/privacy.html");
}

TEST(BuildSettings, TheBrowserOpensNoLocalFileButTheShippedPages) {
    std::vector<std::string> opened;
    rt::setBrowserOpener([&](const std::string& url) { opened.push_back(url); });
    const std::string page = BuildSettings::shippedPage("privacy.html");
    const std::string folder = page.substr(0, page.size() - std::string("privacy.html").size());
    for (const std::string& url : {page, "file:///etc/passwd"s, folder + "../../../etc/passwd", "file:///tmp/x.html"s})
        rt::openBrowser(url);
    rt::setBrowserOpener([](const std::string&) {});
    EXPECT_EQ(opened, std::vector<std::string>{page});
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
    for (const char* name : {"", "nonsense", "Domain", "cross_promotion5", "ad_quota"})
        EXPECT_FALSE(settings.known(name)) << name;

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
