/*
 * Checks the ad rules as plain functions: tables of input and expected result cover page titles,
 * frame geometry, descriptor text, the list of blocked fragments and the weighted order of the
 * networks. The draw keeps its state between calls in a pool that the test owns, and takes its
 * random numbers from a generator shared through rt::seedRandom, so each draw test seeds first.
 * Small weights are compared with a reference draw kept here, call for call; large weights are
 * checked by exact counts and by a statistical bound.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>

#include "ads/AdRules.h"
#include "runtime/app/Random.h"

using urno::AdRules;

TEST(AdRules, TitleTestsOfBannersAndOfFullScreenPages) {
    // columns: title → banner fails, full-screen / promotion page fails
    struct Row {
        const char* title;
        bool banner;
        bool page;
    } rows[] = {
        {"urno ad", false, false},
        {"", true, true},
        {"404", true, false},           // a marker at the very start does not count for pages
        {"404 Not Found", true, true},  // ...but "Not" after it does
        {"Not Found", true, false},
        {"Page Not Found", true, true},
        {"Nothing new", true, false},  // "Not" anywhere for banners, whole word or not
        {"Say Nothing", true, true},
        {"ページが見つかりません", true, false},
        {"エラー:ページが見つかりません", true, true},
        {"error 404", true, true},
        {"not found", false, false},  // the markers are case-sensitive
    };
    for (auto& r : rows) {
        // Both rules get the same title because they differ in where a marker may stand: "Page Not
        // Found" has it at index 5 and fails both, "Not Found" has it at index 0 and fails the
        // banner only. An empty title fails both.
        EXPECT_EQ(AdRules::bannerTitleFails(r.title), r.banner) << r.title;
        EXPECT_EQ(AdRules::pageTitleFails(r.title), r.page) << r.title;
    }
}

TEST(AdRules, FooterSitsAtTheBottomOfTheVisibleDisplay) {
    // columns: screen w, h → x, y, width, height
    struct Row {
        int w, h;
        AdRules::IntRect r;
    } rows[] = {
        {640, 960, {0, 860, 640, 100}},     {640, 1136, {0, 948, 640, 100}},
        {1536, 2048, {-40, 860, 720, 100}}, {1080, 2400, {0, 960, 640, 100}},  // visible height capped at 1160
        {1080, 1920, {0, 948, 640, 100}},   {768, 1024, {-40, 860, 720, 100}},
    };
    // The numbers fit a 640 x 960 stage with the surplus split evenly between opposite sides. For
    // 640 x 1136 the surplus is 176, so 88 lies below the stage and y is 960 + 88 - 100 = 948. For
    // 1536 x 2048 the visible width is 720, so x is (640 - 720) / 2 = -40.
    for (auto& r : rows) EXPECT_EQ(AdRules::footerRect(r.w, r.h), r.r) << r.w << "x" << r.h;
}

TEST(AdRules, DisplaySizesOfTheFullScreenAndPromotionFrames) {
    // columns: screen, os, capped → visible size
    struct Row {
        int w, h;
        const char* os;
        bool cap;
        AdRules::Size s;
    } rows[] = {
        {1080, 2400, "Linux", false, {640, 1422}},  // the full-screen frame has no cap
        {1080, 2400, "Linux", true, {640, 1160}},   // the promotion's is capped: height 1160 - 120 = 1040
        {768, 1024, "Linux", false, {720, 960}},       {640, 960, "Linux", true, {640, 960}},
        {1080, 2400, "Windows 10", false, {640, 960}},
    };
    // A screen narrower than 2:3 keeps width 640 and grows in height: 2400 * 640 / 1080 = 1422. A
    // wider one keeps height 960 and grows in width: 768 * 960 / 1024 = 720. The Windows row gets
    // the bare stage size whatever the screen.
    for (auto& r : rows) EXPECT_EQ(AdRules::displaySize(r.w, r.h, r.os, r.cap), r.s) << r.w << "x" << r.h;
}

TEST(AdRules, RuntimeVersionAndPushEnvironmentFromTheDescriptor) {
    EXPECT_EQ(AdRules::runtimeVersion("<application xmlns=\"http://ns.urno.example/runtime/4.0\">"), 4);
    // The prefixed namespace comes first and also ends in a slash and a digit, so taking the first
    // such number would give 9 instead of 16.
    EXPECT_EQ(AdRules::runtimeVersion("<application xmlns:x=\"a/9\" xmlns=\"http://ns.urno.example/runtime/16.0\">"),
              16);
    EXPECT_EQ(AdRules::runtimeVersion("<application>"), 0);
    EXPECT_EQ(AdRules::runtimeVersion(""), 0);
    // columns: entitlements → environment
    struct Row {
        const char* text;
        const char* env;
    } rows[] = {
        {"<!--<string>production</string>-->\n<string>development</string>", "development"},
        {"<!-- <string>production</string> -->\n\t<string>development</string>", "development"},
        {"<string>production</string>", "production"},
        {"<!--<string>development</string>-->\n<string>production</string>", "production"},
        {"<!--<string>production</string>--><!--<string>development</string>-->", ""},
        {"<key>aps-environment</key>", ""},
        {"<string>\u3000development</string>", "development"},  // ideographic spaces go too
    };
    // Commented-out entries must not count, whichever value they hold and whichever side they
    // stand on. With no live string element left the result is empty, not a default.
    for (auto& r : rows) EXPECT_EQ(AdRules::pushEnvironment(r.text), r.env) << r.text;
}

TEST(AdRules, NgListBodiesAndMatches) {
    // columns: body → entries (none: the list stays as it was)
    struct Row {
        const char* body;
        std::optional<std::vector<std::string>> list;
    } rows[] = {
        {"/inner/\r\nfollow.example\r\n", std::vector<std::string>{"/inner/", "follow.example"}},
        {" \r\n \n\r ", std::nullopt},
        {"", std::nullopt},
        {"a\nb\n", std::vector<std::string>{"a\nb"}},  // line feeds alone do not split
        {"one", std::vector<std::string>{"one"}},
        {"a\r\n\r\nb", std::vector<std::string>{"a", "", "b"}},
    };
    // An absent list differs from an empty one: a blank body gives nullopt, so a bad answer cannot
    // wipe the entries already held. A trailing CRLF adds no entry, but an empty line in the
    // middle stays as one.
    for (auto& r : rows) EXPECT_EQ(AdRules::parseNgList(r.body), r.list) << r.body;
    std::vector<std::string> list = {" /inner/ ", "", "\r\n"};
    // Entries are trimmed before they are compared. Those left empty have to be skipped, since an
    // empty fragment is contained in every address.
    EXPECT_TRUE(AdRules::ngListed(list, "http://h/inner/x"));
    EXPECT_FALSE(AdRules::ngListed(list, "http://h/click/x")) << "blank entries match nothing";
    EXPECT_EQ(AdRules::cutXram("http://h/p?a=1&xram=77"), "http://h/p?a=1");
    // The parameter is cut only when something stands before it, so an address is never reduced to
    // nothing.
    EXPECT_EQ(AdRules::cutXram("&xram=5"), "&xram=5");
    EXPECT_EQ(AdRules::cutXram("http://h/p"), "http://h/p");
}

TEST(AdRules, WeightsDrawAndFallbacks) {
    // columns: text → weight
    struct W {
        const char* text;
        int weight;
    } weights[] = {{"60", 60}, {" 40 ", 40}, {"", 0}, {"abc", 0}, {"12.9", 12}, {"-1", -1}};
    // The leading whole number counts and text without one gives 0. The sign has to survive,
    // because -1 takes a network out of the order while 0 leaves it in as a fallback.
    for (auto& w : weights) EXPECT_EQ(AdRules::weightOf(w.text), w.weight) << w.text;

    rt::seedRandom(3);
    auto rnd = [] { return rt::random(); };
    {
        AdRules::InterPool pool;
        std::map<std::vector<int32_t>, int> seen;
        // Each 5 units of weight make one pool entry, so 60 and 40 give 12 and 8. Twenty draws use
        // up exactly one round, which makes the counts exact for any seed.
        for (int i = 0; i < 20; ++i) seen[AdRules::interOrder(pool, {0, -1, -1, -1, 60, 40}, rnd)]++;
        EXPECT_EQ(seen[(std::vector<int32_t>{4, 5})], 12) << "every 20 attempts: 12 AdMob first, adx behind";
        EXPECT_EQ(seen[(std::vector<int32_t>{5, 4})], 8);
        EXPECT_TRUE(pool.empty());
    }
    {
        AdRules::InterPool pool;
        // 4 / 5 is 0 for both, so the pool stays empty, and neither weight is 0, so the rule for
        // an empty pool finds no network either.
        EXPECT_TRUE(AdRules::interOrder(pool, {0, -1, -1, -1, 4, 4}, rnd).empty()) << "4 and 4: never shown";
    }
    {
        AdRules::InterPool pool;
        // Weight 100 makes 20 entries, so 25 draws run past the end of a round and also cover the
        // refill.
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(AdRules::interOrder(pool, {0, -1, -1, -1, 100, 0}, rnd), (std::vector<int32_t>{4, 5}));
    }
    {
        AdRules::InterPool pool;
        EXPECT_EQ(AdRules::interOrder(pool, {0, -1, -1, -1, 100, -1}, rnd), (std::vector<int32_t>{4}));
        // The draw above took one of 20 entries. The other 19 have to go, or the next call would
        // draw from them instead of looking at its own weights.
        pool.clear();
        EXPECT_EQ(AdRules::interOrder(pool, {0, -1, -1, -1, 0, -1}, rnd), (std::vector<int32_t>{4}))
            << "no pool: the networks of weight 0";
    }
}

namespace {
// The draw as it was first written: every entry of the pool built one by one,
// then shuffled. The reference for weights small enough to keep that pool.
std::vector<int32_t> listPoolOrder(std::vector<int32_t>& pool, const std::array<int32_t, 6>& w,
                                   const std::function<double()>& random) {
    // Uses one random number per element, even for a single one, and may swap with any position.
    // Both matter to the comparison of random numbers used. The min keeps the index valid should
    // random() return 1.
    auto shuffle = [&](std::vector<int32_t>& v) {
        for (size_t i = 0; i < v.size(); ++i) {
            size_t j =
                std::min(v.size() - 1, static_cast<size_t>(std::floor(random() * static_cast<double>(v.size()))));
            std::swap(v[i], v[j]);
        }
    };
    // Weights turn into entries only when a round begins; the division drops the remainder, so 12
    // and 7 give 2 entries and 1.
    if (pool.empty()) {
        for (int32_t n = 1; n <= 5; ++n)
            for (int32_t k = 0; k < w[n] / 5; ++k) pool.push_back(n);
        shuffle(pool);
    }
    std::vector<int32_t> order;
    if (pool.empty()) {
        for (int32_t n = 1; n <= 5; ++n)
            if (w[n] == 0) order.push_back(n);
        shuffle(order);
        return order;
    }
    // The pool is already shuffled, so taking the last entry needs no further random number.
    int32_t f = pool.back();
    pool.pop_back();
    int32_t fallback = 0, best = 0;
    // Looks for the heaviest network besides f by comparing pairs. As best starts at 0, only a
    // positive weight that beats some other network's can win; when all the others are equal there
    // is no fallback. With f = 4 and weights 60 and 40, the pair 1 and 5 sets the fallback to 5.
    for (int32_t i = 1; i <= 5; ++i) {
        if (i == f) continue;
        for (int32_t k = i + 1; k <= 5; ++k) {
            if (k == f) continue;
            if (w[i] > w[k] && w[i] > best) {
                fallback = i;
                best = w[i];
            } else if (w[k] > w[i] && w[k] > best) {
                fallback = k;
                best = w[k];
            }
        }
    }
    order.push_back(f);
    // With a fallback the remaining networks follow in index order, without a shuffle, so this
    // path uses no random number.
    if (fallback) {
        order.push_back(fallback);
        for (int32_t n = 1; n <= 5; ++n)
            if (n != f && n != fallback && w[n] >= 0) order.push_back(n);
        return order;
    }
    std::vector<int32_t> rest;
    for (int32_t n = 1; n <= 5; ++n)
        if (n != f && w[n] >= 0) rest.push_back(n);
    // Reached when no weight stood out. With weights 100 and 0 the rest is just network 5, yet the
    // shuffle still uses one random number on each draw.
    shuffle(rest);
    order.insert(order.end(), rest.begin(), rest.end());
    return order;
}
}  // namespace

// Weights up to the largest list pool (1000 entries) draw exactly as the
// list pool did: same orders, same random numbers used, seed for seed.
TEST(AdRules, SmallWeightsDrawAsTheListPoolDid) {
    // columns: AdMob weight, adx weight
    const std::array<int32_t, 2> rows[] = {{60, 40}, {100, 0},     {4, 4},       {0, 0},  {100, -1}, {-1, 55}, {5, 5},
                                           {99, 1},  {1000, 3000}, {2500, 2500}, {0, -1}, {-1, -1},  {12, 7}};
    for (auto [a, x] : rows) {
        for (uint64_t seed : {1u, 7u, 99u}) {
            std::array<int32_t, 6> w = {0, -1, -1, -1, a, x};
            rt::seedRandom(seed);
            std::vector<int32_t> listPool;
            std::vector<std::vector<int32_t>> want;
            // 1100 attempts exceed the largest pool here, 2500 / 5 twice or 1000 entries, so every
            // row with a pool is refilled at least once.
            for (int i = 0; i < 1100; ++i) want.push_back(listPoolOrder(listPool, w, [] { return rt::random(); }));
            // One extra number taken after the run shows how far the generator has advanced.
            double nextWant = rt::random();
            rt::seedRandom(seed);
            AdRules::InterPool pool;
            for (int i = 0; i < 1100; ++i) {
                ASSERT_EQ(AdRules::interOrder(pool, w, [] { return rt::random(); }), want[static_cast<size_t>(i)])
                    << a << "/" << x << " seed " << seed << " attempt " << i;
            }
            // What is left of the current round must match in order too: 2500 and 2500 leave 900
            // of the second 1000.
            EXPECT_EQ(pool.entries, listPool);
            EXPECT_EQ(rt::random(), nextWant) << a << "/" << x << ": the same random numbers were used";
        }
    }
}

// Weights a server may send beyond that: no list is built, each round still
// holds every network's share exactly, and the draws follow the weights.
TEST(AdRules, LargeWeightsDrawInProportionWithoutAList) {
    rt::seedRandom(11);
    auto rnd = [] { return rt::random(); };
    {
        AdRules::InterPool pool;
        std::map<int32_t, int> first;
        // 2505 / 5 + 2500 / 5 is 1001, one entry more than the largest list, and the loop draws
        // exactly one round.
        for (int i = 0; i < 1001; ++i) first[AdRules::interOrder(pool, {0, -1, -1, -1, 2505, 2500}, rnd).front()]++;
        EXPECT_EQ(first[4], 501) << "a round of 1001 entries: 501 AdMob";
        EXPECT_EQ(first[5], 500);
        EXPECT_TRUE(pool.empty());
        EXPECT_TRUE(pool.entries.empty());
    }
    // columns: AdMob weight, adx weight, share of AdMob first
    struct Row {
        int32_t admob, adx;
        double share;
    } rows[] = {
        {2000000000, 40, 1.0}, {2147483647, 2147483647, 0.5}, {300000000, 100000000, 0.75}, {2000000000, -1, 1.0}};
    for (auto r : rows) {
        AdRules::InterPool pool;
        int admobFirst = 0;
        const int n = 4000;
        for (int i = 0; i < n; ++i) {
            auto order = AdRules::interOrder(pool, {0, -1, -1, -1, r.admob, r.adx}, rnd);
            ASSERT_FALSE(order.empty());
            if (order.front() == 4) ++admobFirst;
            EXPECT_EQ(order.size(), r.adx >= 0 ? 2u : 1u);
        }
        EXPECT_TRUE(pool.entries.empty()) << "no list of " << r.admob / 5 << " entries";
        // Each draw takes one from the counts left: 2000000000 and 40 start at 400000008 and end
        // at 399996008.
        EXPECT_EQ(pool.left[4] + pool.left[5], int64_t{r.admob / 5} + std::max(0, r.adx / 5) - n);
        // 5 standard deviations of a 4000-draw binomial at most
        EXPECT_NEAR(admobFirst / double(n), r.share, 5 * std::sqrt(r.share * (1 - r.share) / n) + 1e-3)
            << r.admob << "/" << r.adx;
    }
}
