#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "runtime/app/Application.h"
#include "runtime/app/EventLog.h"
#include "runtime/display/Stage.h"
#include "runtime/net/ScriptedHttp.h"
#include "runtime/web/PngDecoder.h"
#include "runtime/web/WebView.h"
#include "tools/standin/StandinServer.h"

using namespace rt;

namespace {

const char* kBanner =
    "<html><head><title> urno ad </title></head><body style=\"margin:0\">"
    "<div style=\"height:40px;background:#ff0000\"><a href=\"/click/1\">go</a></div>"
    "<a href=\"javascript:alert(1)\">js</a> <a href=\"file:///etc/passwd\">file</a>"
    "</body></html>";

// Pumps until nothing is in flight, as the runner's settle does: a page is
// read and laid out in a helper process after its bytes arrive.
void settle() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        Http::instance().pump();
        if (!Http::instance().inFlight()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < until);
    ADD_FAILURE() << "still in flight";
}

struct Seen {
    int completes = 0, errors = 0;
    std::vector<std::string> changing, changed;
};

class WebViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Application::reset();
        wire = &ScriptedHttp::install();
        view = std::make_unique<WebView>();
        view->addEventListener(Event::COMPLETE, [this](Event&) { ++seen.completes; });
        view->addEventListener(WebViewEvent::ERROR, [this](Event&) { ++seen.errors; });
        view->addEventListener(WebViewEvent::LOCATION_CHANGING, [this](Event& e) {
            auto& w = static_cast<WebViewEvent&>(e);
            seen.changing.push_back(w.location);
            if (cancelLinks) w.preventDefault();
        });
        view->addEventListener(WebViewEvent::LOCATION_CHANGE,
                               [this](Event& e) { seen.changed.push_back(static_cast<WebViewEvent&>(e).location); });
        view->setViewPort({0, 860, 640, 100});
        view->setStage(&Application::instance().stage());
    }
    void TearDown() override {
        view.reset();
        Http::instance().setTransport(nullptr);
        Application::reset();
    }
    ScriptedHttp* wire = nullptr;
    std::unique_ptr<WebView> view;
    Seen seen;
    bool cancelLinks = false;
};

} // namespace

TEST_F(WebViewFixture, LoadsAPageWithItsTitleAndLinks) {
    wire->on("/ad/", 200, kBanner);
    view->loadURL("http://h/ad/p.php?x=1");
    EXPECT_EQ(seen.completes, 0) << "nothing arrives before the pump";
    EXPECT_EQ(view->location(), "http://h/ad/p.php?x=1");
    settle();
    EXPECT_EQ(seen.completes, 1);
    EXPECT_EQ(view->title(), "urno ad");
    auto links = view->links();
    ASSERT_GE(links.size(), 1u);
    EXPECT_EQ(links[0].href, "http://h/click/1");
    EXPECT_GE(links[0].bounds.y, 860) << "links are in stage coordinates";
    auto surface = std::dynamic_pointer_cast<DisplayObjectContainer>(view->surface());
    ASSERT_TRUE(surface);
    EXPECT_TRUE(surface->getChildByName("link0"));
    auto pixels = view->render(1);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width(), 640);
    EXPECT_EQ(pixels->pixel(300, 5), 0xFFFF0000u) << "the box's background is drawn";
}

TEST_F(WebViewFixture, ErrorPagesCompleteAndDeadServersFail) {
    wire->on("/gone", 404, "<html><head><title>404 Not Found</title></head></html>");
    view->loadURL("http://h/gone");
    settle();
    EXPECT_EQ(seen.completes, 1) << "an error page is a page: its title tells";
    EXPECT_EQ(view->title(), "404 Not Found");
    wire->fail("/down");
    view->loadURL("http://h/down");
    settle();
    EXPECT_EQ(seen.errors, 1);
    EXPECT_EQ(seen.completes, 1);
    wire->on("/empty", 200, "");
    view->loadURL("http://h/empty");
    settle();
    EXPECT_EQ(seen.completes, 2);
    EXPECT_EQ(view->title(), "");
}

TEST_F(WebViewFixture, LinksRaiseACancellableChangeAndOnlyWebLinksLoad) {
    wire->on("/ad/", 200, kBanner);
    wire->on("/click/", 200, "<title>landing</title>");
    view->loadURL("http://h/ad/p.php");
    settle();
    std::vector<std::string> logged;
    setEventSink([&](nlohmann::json e) {
        if (e["kind"] == "webview-load") logged.push_back(e["url"]);
    });
    cancelLinks = true;
    auto links = view->links();
    ASSERT_GE(links.size(), 3u);
    Stage& stage = Application::instance().stage();
    stage.pointerDown(links[0].bounds.x + 2, links[0].bounds.y + 2); // through the pointer, like a finger
    EXPECT_EQ(seen.changing, (std::vector<std::string>{"http://h/click/1"}));
    EXPECT_TRUE(logged.empty()) << "a cancelled change loads nothing";
    cancelLinks = false;
    for (auto& l : links) view->pressAt(l.bounds.x + 1, l.bounds.y + 1);
    setEventSink(nullptr);
    EXPECT_EQ(logged, (std::vector<std::string>{"http://h/click/1"})) << "javascript: and file: are refused";
    EXPECT_EQ(seen.changed, (std::vector<std::string>{"http://h/click/1"}));
    settle();
    EXPECT_EQ(view->title(), "landing");
    EXPECT_THROW(view->loadURL("javascript:alert(1)"), std::invalid_argument);
}

TEST_F(WebViewFixture, GarbageHugeAndDeepPagesNeverCrash) {
    std::string deep = "<title>deep</title>";
    for (int i = 0; i < 20000; ++i) deep += "<div>";
    // columns: body → title
    struct Row { std::string body; const char* title; } rows[] = {
        {deep, "deep"},
        {std::string(4096, '\xff'), ""},
        {"<title>unclosed", "unclosed"},
        {"<a href='javascript:x'><img src='data:,x'><img src='file:///etc/passwd'></a>", ""},
    };
    for (auto& r : rows) {
        wire->on("/bad", 200, r.body);
        view->loadURL("http://h/bad");
        settle();
        EXPECT_EQ(view->title(), r.title);
        EXPECT_TRUE(view->render(1));
    }
    EXPECT_EQ(wire->countSent("data:") + wire->countSent("file:"), 0) << "pictures only come over the web";
    EXPECT_EQ(seen.completes, 4);
}

TEST_F(WebViewFixture, StopDisposeAndDestructionSilenceTheView) {
    wire->on("/ad/", 200, kBanner);
    view->loadURL("http://h/ad/p.php");
    view->stop();
    settle();
    EXPECT_EQ(seen.completes, 0);
    view->loadURL("http://h/ad/p.php");
    view->dispose();
    settle();
    EXPECT_EQ(seen.completes, 0);
    EXPECT_FALSE(view->surface());
    EXPECT_THROW(view->loadURL("http://h/ad/p.php"), std::logic_error);
    auto other = std::make_unique<WebView>();
    other->loadURL("http://h/ad/p.php");
    other.reset();
    Http::instance().pump(); // must not reach the destroyed view
    EXPECT_FALSE(Http::instance().inFlight());
}

TEST_F(WebViewFixture, TheWebLayerStaysInFrontOfTheGame) {
    Stage& stage = Application::instance().stage();
    auto game = std::make_shared<Sprite>();
    stage.addChild(game); // the game's root comes after its banners
    Application::instance().runFrame();
    ASSERT_GE(stage.numChildren(), 2);
    EXPECT_EQ(stage.getChildAt(stage.numChildren() - 1)->name, "webViews");
    view->setStage(nullptr);
    EXPECT_FALSE(view->surface()) << "a detached view does not show";
}

TEST(PngDecoder, DecodesTheStandinPictureAndRefusesDamage) {
    standin::Server server;
    ASSERT_TRUE(server.start(0));
    Http::instance().setTransport(nullptr);
    std::string bytes;
    Http::instance().get({"http://" + server.host() + "/img/coin.png"},
                         {nullptr, [&](const HttpResponse& r) { bytes = r.body; }, nullptr});
    for (int i = 0; i < 2000 && Http::instance().inFlight(); ++i) {
        settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server.stop();
    auto png = decodePng(bytes);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 16);
    EXPECT_EQ(png->pixel(0, 0) >> 24, 0u) << "transparent corner";
    EXPECT_EQ(png->pixel(8, 8) >> 24, 255u);
    // columns: damage → no picture
    std::string cut = bytes.substr(0, bytes.size() / 2);
    std::string flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x55;
    std::string hugeHeader = bytes;
    hugeHeader[16] = 0x7f; // width far past the limit
    for (const std::string* bad : {&cut, &hugeHeader}) EXPECT_FALSE(decodePng(*bad));
    (void)decodePng(flipped); // may or may not decode; must not crash
    EXPECT_FALSE(decodePng("not a png"));
    EXPECT_FALSE(decodePng(""));
}
