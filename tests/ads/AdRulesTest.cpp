#include <gtest/gtest.h>

#include <map>

#include "ads/AdRules.h"
#include "runtime/app/Random.h"

using urno::AdRules;

TEST(AdRules, TitleTestsOfBannersAndOfFullScreenPages) {
    // columns: title → banner fails, full-screen / promotion page fails
    struct Row { const char* title; bool banner; bool page; } rows[] = {
        {"urno ad", false, false},
        {"", true, true},
        {"404", true, false},              // a marker at the very start does not count for pages
        {"404 Not Found", true, true},     // ...but "Not" after it does
        {"Not Found", true, false},
        {"Page Not Found", true, true},
        {"Nothing new", true, false},      // "Not" anywhere for banners, whole word or not
        {"Say Nothing", true, true},
        {"ページが見つかりません", true, false},
        {"エラー:ページが見つかりません", true, true},
        {"error 404", true, true},
        {"not found", false, false},       // the markers are case-sensitive
    };
    for (auto& r : rows) {
        EXPECT_EQ(AdRules::bannerTitleFails(r.title), r.banner) << r.title;
        EXPECT_EQ(AdRules::pageTitleFails(r.title), r.page) << r.title;
    }
}

TEST(AdRules, FooterSitsAtTheBottomOfTheVisibleDisplay) {
    // columns: screen w, h → x, y, width, height
    struct Row { int w, h; AdRules::IntRect r; } rows[] = {
        {640, 960, {0, 860, 640, 100}},
        {640, 1136, {0, 948, 640, 100}},
        {1536, 2048, {-40, 860, 720, 100}},
        {1080, 2400, {0, 960, 640, 100}}, // visible height capped at 1160
        {1080, 1920, {0, 948, 640, 100}},
        {768, 1024, {-40, 860, 720, 100}},
    };
    for (auto& r : rows) EXPECT_EQ(AdRules::footerRect(r.w, r.h), r.r) << r.w << "x" << r.h;
}

TEST(AdRules, DisplaySizesOfTheFullScreenAndPromotionFrames) {
    // columns: screen, os, capped → visible size
    struct Row { int w, h; const char* os; bool cap; AdRules::Size s; } rows[] = {
        {1080, 2400, "Linux", false, {640, 1422}}, // the full-screen frame has no cap
        {1080, 2400, "Linux", true, {640, 1160}},  // the promotion's is capped: height 1160 - 120 = 1040
        {768, 1024, "Linux", false, {720, 960}},
        {640, 960, "Linux", true, {640, 960}},
        {1080, 2400, "Windows 10", false, {640, 960}},
    };
    for (auto& r : rows) EXPECT_EQ(AdRules::displaySize(r.w, r.h, r.os, r.cap), r.s) << r.w << "x" << r.h;
}

TEST(AdRules, RuntimeVersionAndPushEnvironmentFromTheDescriptor) {
    EXPECT_EQ(AdRules::runtimeVersion("<application xmlns=\"http://ns.urno.example/runtime/4.0\">"), 4);
    EXPECT_EQ(AdRules::runtimeVersion("<application xmlns:x=\"a/9\" xmlns=\"http://ns.urno.example/runtime/16.0\">"), 16);
    EXPECT_EQ(AdRules::runtimeVersion("<application>"), 0);
    EXPECT_EQ(AdRules::runtimeVersion(""), 0);
    // columns: entitlements → environment
    struct Row { const char* text; const char* env; } rows[] = {
        {"<!--<string>production</string>-->\n<string>development</string>", "development"},
        {"<!-- <string>production</string> -->\n\t<string>development</string>", "development"},
        {"<string>production</string>", "production"},
        {"<!--<string>development</string>-->\n<string>production</string>", "production"},
        {"<!--<string>production</string>--><!--<string>development</string>-->", ""},
        {"<key>aps-environment</key>", ""},
        {"<string>\u3000development</string>", "development"}, // ideographic spaces go too
    };
    for (auto& r : rows) EXPECT_EQ(AdRules::pushEnvironment(r.text), r.env) << r.text;
}

TEST(AdRules, NgListBodiesAndMatches) {
    // columns: body → entries (none: the list stays as it was)
    struct Row { const char* body; std::optional<std::vector<std::string>> list; } rows[] = {
        {"/inner/\r\nfollow.example\r\n", std::vector<std::string>{"/inner/", "follow.example"}},
        {" \r\n \n\r ", std::nullopt},
        {"", std::nullopt},
        {"a\nb\n", std::vector<std::string>{"a\nb"}}, // line feeds alone do not split
        {"one", std::vector<std::string>{"one"}},
        {"a\r\n\r\nb", std::vector<std::string>{"a", "", "b"}},
    };
    for (auto& r : rows) EXPECT_EQ(AdRules::parseNgList(r.body), r.list) << r.body;
    std::vector<std::string> list = {" /inner/ ", "", "\r\n"};
    EXPECT_TRUE(AdRules::ngListed(list, "http://h/inner/x"));
    EXPECT_FALSE(AdRules::ngListed(list, "http://h/click/x")) << "blank entries match nothing";
    EXPECT_EQ(AdRules::cutXram("http://h/p?a=1&xram=77"), "http://h/p?a=1");
    EXPECT_EQ(AdRules::cutXram("&xram=5"), "&xram=5");
    EXPECT_EQ(AdRules::cutXram("http://h/p"), "http://h/p");
}

TEST(AdRules, WeightsDrawAndFallbacks) {
    // columns: text → weight
    struct W { const char* text; int weight; } weights[] = {{"60", 60}, {" 40 ", 40}, {"", 0}, {"abc", 0}, {"12.9", 12}, {"-1", -1}};
    for (auto& w : weights) EXPECT_EQ(AdRules::weightOf(w.text), w.weight) << w.text;

    rt::seedRandom(3);
    auto rnd = [] { return rt::random(); };
    {
        std::vector<int32_t> pool;
        std::map<std::vector<int32_t>, int> seen;
        for (int i = 0; i < 20; ++i) seen[AdRules::interOrder(pool, {0, -1, -1, -1, 60, 40}, rnd)]++;
        EXPECT_EQ(seen[(std::vector<int32_t>{4, 5})], 12) << "every 20 attempts: 12 AdMob first, adx behind";
        EXPECT_EQ(seen[(std::vector<int32_t>{5, 4})], 8);
        EXPECT_TRUE(pool.empty());
    }
    {
        std::vector<int32_t> pool;
        EXPECT_TRUE(AdRules::interOrder(pool, {0, -1, -1, -1, 4, 4}, rnd).empty()) << "4 and 4: never shown";
    }
    {
        std::vector<int32_t> pool;
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(AdRules::interOrder(pool, {0, -1, -1, -1, 100, 0}, rnd), (std::vector<int32_t>{4, 5}));
    }
    {
        std::vector<int32_t> pool;
        EXPECT_EQ(AdRules::interOrder(pool, {0, -1, -1, -1, 100, -1}, rnd), (std::vector<int32_t>{4}));
        pool.clear();
        EXPECT_EQ(AdRules::interOrder(pool, {0, -1, -1, -1, 0, -1}, rnd), (std::vector<int32_t>{4}))
            << "no pool: the networks of weight 0";
    }
}
