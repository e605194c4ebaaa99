/*
 * Drives web views from loadURL() to finished pixels, with scripted answers in place of a network
 * except in the last test, which fetches a picture from a local server. The fixture records each
 * event a view raises, and settle() pumps the shared Http until the fetches and the page layout
 * are over, so that title, links and rendering can be examined. Besides ordinary pages the tests
 * cover links that are cancelled or refused, views that go away in the middle of a load, and pages
 * built to be costly. For those the layout budget and the length of each single pump matter as
 * much as the result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Pictures.h"
#include "runtime/app/Application.h"
#include "runtime/app/EventLog.h"
#include "runtime/app/Runtime.h"
#include "runtime/backend/image/SdlImageDecoder.h"
#include "runtime/display/Stage.h"
#include "runtime/net/ScriptedHttp.h"
#include "runtime/web/HtmlPage.h"
#include "runtime/web/ImageDecoder.h"
#include "runtime/web/WebView.h"
#include "runtime/web/WebViews.h"
#include "tools/standin/StandinServer.h"

using namespace rt;

namespace {

// The web link comes first, and the tests rely on that when they use links[0]; the other two have
// schemes that must not load. With no margin, the 40 pixel red box starts at the top row of the
// view. The spaces around the title are there to be trimmed.
const char* kBanner =
    "<html><head><title> urno ad </title></head><body style=\"margin:0\">"
    "<div style=\"height:40px;background:#ff0000\"><a href=\"/click/1\">go</a></div>"
    "<a href=\"javascript:alert(1)\">js</a> <a href=\"file:///etc/passwd\">file</a>"
    "</body></html>";

// Pumps until nothing is in flight, as the runner's settle does: a page is
// read and laid out in a helper process after its bytes arrive.
void settle(Http& http) {
    // The limit is generous because layout runs in another process. Running out of time marks the
    // test as failed but does not stop it, so the checks that follow still run.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        http.pump();
        if (!http.inFlight()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < until);
    ADD_FAILURE() << "still in flight";
}

// Counts the endings of loads and keeps the addresses in the order the events named them.
struct Seen {
    int completes = 0, errors = 0;
    std::vector<std::string> changing, changed;
};

class WebViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        wire = &ScriptedHttp::install(runtime.http());
        view = std::make_unique<WebView>(runtime);
        view->addEventListener(Event::COMPLETE, [this](Event&) { ++seen.completes; });
        view->addEventListener(WebViewEvent::ERROR, [this](Event&) { ++seen.errors; });
        view->addEventListener(WebViewEvent::LOCATION_CHANGING, [this](Event& e) {
            auto& w = static_cast<WebViewEvent&>(e);
            seen.changing.push_back(w.location);
            // The listener runs before the load, so refusing here is what stops a pressed link
            // from being followed.
            if (cancelLinks) w.preventDefault();
        });
        view->addEventListener(WebViewEvent::LOCATION_CHANGE,
                               [this](Event& e) { seen.changed.push_back(static_cast<WebViewEvent&>(e).location); });
        // The view sits 860 pixels down the stage. Links are reported in stage coordinates, while
        // rendered pixels count from the view's own corner.
        view->setViewPort({0, 860, 640, 100});
        view->setStage(&runtime.application().stage());
    }
    // The listeners write to seen, which is declared after view and would therefore be destroyed
    // before it. Dropping the view here, while all members still exist, rules out a late event
    // reaching a dead object.
    void TearDown() override { view.reset(); }
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no argument.
    void settle() { ::settle(runtime.http()); }
    rt::Runtime runtime;
    ScriptedHttp* wire = nullptr;
    std::unique_ptr<WebView> view;
    Seen seen;
    bool cancelLinks = false;
};

}  // namespace

TEST_F(WebViewFixture, LoadsAPageWithItsTitleAndLinks) {
    wire->on("/ad/", 200, kBanner);
    view->loadURL("http://h/ad/p.php?x=1");
    EXPECT_EQ(seen.completes, 0) << "nothing arrives before the pump";
    // The address is known as soon as the load is asked for, well before there is a page.
    EXPECT_EQ(view->location(), "http://h/ad/p.php?x=1");
    settle();
    EXPECT_EQ(seen.completes, 1);
    EXPECT_EQ(view->title(), "urno ad");
    auto links = view->links();
    ASSERT_GE(links.size(), 1u);
    // The page says /click/1; the view reports it already resolved against the page's own address.
    EXPECT_EQ(links[0].href, "http://h/click/1");
    EXPECT_GE(links[0].bounds.y, 860) << "links are in stage coordinates";
    auto surface = std::dynamic_pointer_cast<DisplayObjectContainer>(view->surface());
    ASSERT_TRUE(surface);
    EXPECT_TRUE(surface->getChildByName("link0"));
    auto pixels = view->render(1);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width(), 640);
    // Row 5 lies inside the 40 pixel box, and column 300 is far to the right of its short text, so
    // the pixel shows plain background.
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
    // Still the one completion from the error page: a failed load raises an error and no
    // completion with it.
    EXPECT_EQ(seen.completes, 1);
    wire->on("/empty", 200, "");
    view->loadURL("http://h/empty");
    settle();
    EXPECT_EQ(seen.completes, 2);
    // An empty page also clears the title, which would otherwise still be the one of the 404 page.
    EXPECT_EQ(view->title(), "");
}

TEST_F(WebViewFixture, LinksRaiseACancellableChangeAndOnlyWebLinksLoad) {
    wire->on("/ad/", 200, kBanner);
    wire->on("/click/", 200, "<title>landing</title>");
    view->loadURL("http://h/ad/p.php");
    settle();
    std::vector<std::string> logged;
    // Keeps just the records of views starting a load, so a press that is refused or cancelled
    // leaves no entry.
    runtime.events().setSink([&](nlohmann::json e) {
        if (e["kind"] == "webview-load") logged.push_back(e["url"]);
    });
    cancelLinks = true;
    auto links = view->links();
    ASSERT_GE(links.size(), 3u);
    Stage& stage = runtime.application().stage();
    stage.pointerDown(links[0].bounds.x + 2, links[0].bounds.y + 2);  // through the pointer, like a finger
    EXPECT_EQ(seen.changing, (std::vector<std::string>{"http://h/click/1"}));
    EXPECT_TRUE(logged.empty()) << "a cancelled change loads nothing";
    cancelLinks = false;
    // The list was taken before the first press, so its bounds still hold while that press starts
    // a new load. Of the three links pressed, one may add an entry.
    for (auto& l : links) view->pressAt(l.bounds.x + 1, l.bounds.y + 1);
    runtime.events().setSink(nullptr);
    EXPECT_EQ(logged, (std::vector<std::string>{"http://h/click/1"})) << "javascript: and file: are refused";
    // One entry although the link was pressed twice: the press that was cancelled raised the
    // changing event but not the changed one.
    EXPECT_EQ(seen.changed, (std::vector<std::string>{"http://h/click/1"}));
    settle();
    EXPECT_EQ(view->title(), "landing");
    // A forbidden address given directly throws, whereas a pressed link with such an address is
    // dropped without an exception, since no caller is there to catch it.
    EXPECT_THROW(view->loadURL("javascript:alert(1)"), std::invalid_argument);
}

// Two runtimes in one process (a tool beside the game, two tests) share
// nothing of their web views: names count per runtime, a budget set on one
// leaves the other's, and a load is reported to its own runtime's log only.
TEST(WebViewRuntimes, EachRuntimeKeepsItsViewsNamesBudgetAndLog) {
    Runtime a, b;
    std::vector<std::string> logA, logB;
    a.events().setSink([&](nlohmann::json e) { logA.push_back(e["kind"]); });
    b.events().setSink([&](nlohmann::json e) { logB.push_back(e["kind"]); });
    ScriptedHttp::install(a.http()).on("/", 200, "<title>a</title>");
    ScriptedHttp::install(b.http());
    // The third view is the first one of its own runtime, so its number starts again at 1.
    WebView a1(a), a2(a), b1(b);
    EXPECT_EQ(a1.name(), "webView1");
    EXPECT_EQ(a2.name(), "webView2");
    EXPECT_EQ(b1.name(), "webView1");
    a.webViews().setLayoutBudget(std::chrono::milliseconds(5));
    // The other runtime still has the default of 3000 ms after the first was set to 5 ms.
    EXPECT_EQ(b.webViews().layoutBudget(), std::chrono::milliseconds(3000));
    a1.loadURL("http://h/");
    // Both records exist before any pump: loadURL() logs the load and then sends the request at
    // once.
    EXPECT_EQ(logA, (std::vector<std::string>{"webview-load", "http"}));
    EXPECT_TRUE(logB.empty());
}

TEST_F(WebViewFixture, GarbageHugeAndDeepPagesNeverCrash) {
    // What is tested here is that such pages lay out at all: the budget that
    // cuts off a slow page has its own test, and a sanitizer build on a busy
    // machine can take longer than the shipped 3 s over 20,000 nested blocks.
    WebViews& views = runtime.webViews();
    const auto shipped = views.layoutBudget();
    views.setLayoutBudget(std::chrono::seconds(60));
    // Puts the old budget back when the test function is left, also when an assertion ends it
    // early. It holds a reference, which is valid because the runtime belongs to the fixture and
    // outlives the test body.
    struct Restore {
        WebViews& views;
        std::chrono::milliseconds b;
        ~Restore() { views.setLayoutBudget(b); }
    } restore{views, shipped};
    std::string deep = "<title>deep</title>";
    // None of the blocks is closed, so the tree becomes 20,000 levels deep, a strain on code that
    // walks it by recursion.
    for (int i = 0; i < 20000; ++i) deep += "<div>";
    // columns: body → title
    struct Row {
        std::string body;
        const char* title;
    } rows[] = {
        {deep, "deep"},
        {std::string(4096, '\xff'), ""},
        {"<title>unclosed", "unclosed"},
        {"<a href='javascript:x'><img src='data:,x'><img src='file:///etc/passwd'></a>", ""},
    };
    for (auto& r : rows) {
        // Each turn gives the same address a new body, and the title check shows that the latest
        // answer is the one used.
        wire->on("/bad", 200, r.body);
        view->loadURL("http://h/bad");
        settle();
        EXPECT_EQ(view->title(), r.title);
        // Even a page without visible content must give a picture and not a null result.
        EXPECT_TRUE(view->render(1));
    }
    EXPECT_EQ(wire->countSent("data:") + wire->countSent("file:"), 0) << "pictures only come over the web";
    // One completion for each of the four bodies: damaged markup is still a page and not a failed
    // load.
    EXPECT_EQ(seen.completes, 4);
}

TEST_F(WebViewFixture, PagesShowTheirJpegGifAndWebpPictures) {
    installSdlImageDecoder(runtime);
    wire->on("/ad/", 200,
             "<title>pictures</title><body style=\"margin:0\">"
             "<img style=\"display:block\" src=\"/a.jpg\"><img style=\"display:block\" src=\"/b.gif\">"
             "<img style=\"display:block\" src=\"/c.webp\"></body>");
    wire->on("/a.jpg", 200, pictures::jpeg);
    wire->on("/b.gif", 200, pictures::gif);
    wire->on("/c.webp", 200, pictures::webp);
    view->loadURL("http://h/ad/p.php");
    settle();
    // With the decoder gone, the rendering below can use only what was decoded during the load, so
    // this shows that the page was complete with its pictures when it was reported.
    runtime.webViews().setImageDecoder(nullptr);
    ASSERT_EQ(seen.completes, 1);
    auto px = view->render(1);
    ASSERT_TRUE(px);
    // Compares red, green and blue with a tolerance of 40 for the lossy JPEG, and ignores alpha,
    // because the pictures are seen here on top of the page.
    auto near = [&](int x, int y, uint32_t want) {
        uint32_t got = px->pixel(x, y);
        for (int sh : {16, 8, 0})
            if (std::abs(int((got >> sh) & 0xFF) - int((want >> sh) & 0xFF)) > 40) return false;
        return true;
    };
    // columns: where → what the picture puts there (white: the page shows through)
    struct Row {
        const char* what;
        // The pictures are stacked as blocks without a margin: the JPEG (16 x 8) takes rows 0 to
        // 7, the GIF (4 x 2) rows 8 and 9, and the WebP (4 x 4) rows 10 to 13. Row 12 is therefore
        // the WebP's own row 2.
        int x, y;
        uint32_t argb;
    } rows[] = {
        {"jpeg, red half", 2, 4, 0xFFFF0000},     {"jpeg, blue half", 13, 4, 0xFF0000FF},
        {"gif, red", 1, 8, 0xFFFF0000},           {"gif, transparent", 0, 8, 0xFFFFFFFF},
        {"gif, blue", 0, 9, 0xFF0000FF},          {"webp, green", 1, 12, 0xFF00FF00},
        {"webp, transparent", 1, 10, 0xFFFFFFFF},
    };
    for (auto& r : rows) EXPECT_TRUE(near(r.x, r.y, r.argb)) << r.what << std::hex << " " << px->pixel(r.x, r.y);
}

std::string nestedTables(int depth) {
    std::string s = "<html><head><title>tables</title></head><body>";
    // Each level puts a whole table into the single cell of the one around it, and every tag is
    // closed again, so the page is small and well formed. Depth is what makes it costly to lay
    // out.
    for (int i = 0; i < depth; ++i) s += "<table><tr><td>";
    s += "x";
    for (int i = 0; i < depth; ++i) s += "</td></tr></table>";
    return s + "</body></html>";
}

// Puts the piece n times after a fixed title; the title lets a test tell a page that was read from
// one that came out blank.
std::string repeated(const std::string& piece, int n) {
    std::string s = "<title>many</title>";
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

TEST(PageTree, IsMeasuredAsTheParserBuildsIt) {
    // columns: page → lowest depth of its parsed tree
    struct Row {
        std::string html;
        int depth;
    } rows[] = {
        {repeated("<div></b>", 22000), 22000},  // a stray end tag closes nothing
        {repeated("<div/>", 3000), 3000},       // "/>" does not close a div
        {repeated("<p>", 3000), 1},             // each <p> ends the one before
        {repeated("<br>", 1000), 1},
    };
    // Compared as a lower bound, because the parser may add levels of its own, such as html and
    // body, around what the page contains.
    for (auto& r : rows) EXPECT_GE(measurePageTree(r.html).depth, r.depth) << r.html.substr(0, 40);
    // The upper bound shows that 3000 paragraphs count as neighbours and not as 3000 levels, with
    // a little room for the elements around them.
    EXPECT_LE(measurePageTree(repeated("<p>", 3000)).depth, 5);
    // At least two boxes for each of the 30,000 pieces: a page can be past the bounds by its
    // number of boxes while its tree stays flat.
    EXPECT_GE(measurePageTree(repeated("<i>x</i> ", 30000)).boxes, 60000u);
}

// Pages that crashed or froze the game: each ends in a page (its title kept,
// drawn empty when the tree is past the bounds) or in a failed load, and no
// pump holds the thread while they are laid out.
TEST_F(WebViewFixture, HostilePagesNeitherCrashNorHoldTheThread) {
    WebViews& views = runtime.webViews();
    auto budget = views.layoutBudget();
    // Half of the default 3000 ms, so that pages which cannot be laid out in time fail sooner.
    views.setLayoutBudget(std::chrono::milliseconds(1500));
    // Either is for pages whose end depends on the speed of the machine; for them the test asks
    // just for one clean ending, whichever it is.
    enum End { Page, Fails, Either };
    // columns: page → how its load ends (past the tree's bounds a page shows
    // its title alone, if it is read within the budget)
    struct Row {
        const char* what;
        std::string body;
        End end;
    } rows[] = {
        {"div and stray end x22000 (198 KB)", repeated("<div></b>", 22000), Either},
        {"self-closed div x50000", repeated("<div/>", 50000), Either},
        {"tables 20 deep", nestedTables(20), Fails},
        {"tables 18 deep", nestedTables(18), Fails},
        {"tables 16 deep", nestedTables(16), Either},
        {"tables 12 deep", nestedTables(12), Either},
        {"tables 4 deep", nestedTables(4), Page},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Cleared for each row, so the counts below belong to this load alone.
        seen = {};
        wire->on("/hostile", 200, r.body);
        view->loadURL("http://h/hostile");
        double longest = 0;
        // Pumps by hand and not through settle(), because each single pump has to be timed. The
        // limit is twenty times the layout budget.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (runtime.http().inFlight() && std::chrono::steady_clock::now() < until) {
            auto t0 = std::chrono::steady_clock::now();
            runtime.http().pump();
            // Keeps the slowest pump of the load; the sleep between pumps is outside the measured
            // span.
            longest = std::max(
                longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(view->loading());
        // Exactly one report for each load, so a page cut off by the budget must not complete as
        // well as fail.
        EXPECT_EQ(seen.completes + seen.errors, 1);
        if (r.end != Either) {
            EXPECT_EQ(seen.completes, r.end == Page ? 1 : 0);
        }
        // A third of the 1500 ms budget: a pump that waited for a layout until its budget ran out
        // would be well over this.
        EXPECT_LT(longest, 500) << "a pump waited for the layout";
        if (seen.completes) {
            EXPECT_TRUE(view->render(1));
            // The two titles are those of nestedTables() and repeated(), so a page that completes
            // must have kept its title even if its content was not drawn.
            EXPECT_TRUE(view->title() == "tables" || view->title() == "many") << view->title();
        }
    }
    views.setLayoutBudget(budget);
}

TEST_F(WebViewFixture, StopDisposeAndDestructionSilenceTheView) {
    wire->on("/ad/", 200, kBanner);
    view->loadURL("http://h/ad/p.php");
    // Stopped before the first pump, so the answer is still waiting and must be discarded without
    // an event.
    view->stop();
    settle();
    EXPECT_EQ(seen.completes, 0);
    view->loadURL("http://h/ad/p.php");
    view->dispose();
    settle();
    EXPECT_EQ(seen.completes, 0);
    EXPECT_FALSE(view->surface());
    // A disposed view cannot be used again; this is a different exception from the one for a
    // forbidden address.
    EXPECT_THROW(view->loadURL("http://h/ad/p.php"), std::logic_error);
    auto other = std::make_unique<WebView>(runtime);
    other->loadURL("http://h/ad/p.php");
    // Destroyed with its request still waiting, so the pump that follows finds an answer whose
    // receiver is gone.
    other.reset();
    runtime.http().pump();  // must not reach the destroyed view
    EXPECT_FALSE(runtime.http().inFlight());
    // A view that goes while its page is being laid out ends that work.
    wire->on("/slow", 200, nestedTables(22));
    other = std::make_unique<WebView>(runtime);
    other->loadURL("http://h/slow");
    // This single pump hands over the bytes, and the layout starts. Tables 22 deep cannot be done
    // by then, since 18 deep already outlasts the 1500 ms budget above, so the view is still
    // loading on the next line.
    runtime.http().pump();
    EXPECT_TRUE(other->loading());
    other.reset();
    runtime.http().pump();
    // If the abandoned layout were kept, it would still count as in flight here.
    EXPECT_FALSE(runtime.http().inFlight());
}

TEST_F(WebViewFixture, TheWebLayerStaysInFrontOfTheGame) {
    Stage& stage = runtime.application().stage();
    auto game = std::make_shared<Sprite>();
    stage.addChild(game);  // the game's root comes after its banners
    // The sprite was added last and so lies on top; the order is checked after a frame has run.
    runtime.application().runFrame();
    ASSERT_GE(stage.numChildren(), 2);
    EXPECT_EQ(stage.getChildAt(stage.numChildren() - 1)->name, "webViews");
    view->setStage(nullptr);
    EXPECT_FALSE(view->surface()) << "a detached view does not show";
}

TEST(StandinPicture, DecodesAndDamageIsRefused) {
    rt::Runtime runtime;
    standin::Server server;
    ASSERT_TRUE(server.start(0));
    runtime.http().setTransport(nullptr);
    std::string bytes;
    runtime.http().get({"http://" + server.host() + "/img/coin.png"},
                       {nullptr, [&](const HttpResponse& r) { bytes = r.body; }, nullptr});
    for (int i = 0; i < 2000 && runtime.http().inFlight(); ++i) {
        settle(runtime.http());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server.stop();
    auto decoder = makeSdlImageDecoder();
    auto png = decodeImage(decoder.get(), bytes);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 16);
    // The shift leaves the alpha byte alone: a transparent pixel may carry any colour.
    EXPECT_EQ(png->pixel(0, 0) >> 24, 0u) << "transparent corner";
    EXPECT_EQ(png->pixel(8, 8), 0xFFFFD848u) << "the coin's gold";
    // damage: no picture
    std::string cut = bytes.substr(0, bytes.size() / 2);
    std::string flipped = bytes;
    // A change in the middle leaves the header in order, so the size check lets this picture
    // through to the library.
    flipped[bytes.size() / 2] ^= 0x55;
    std::string hugeHeader = bytes;
    // Byte 16 is the highest byte of the PNG's width, so 16 pixels (0x00000010) turn into
    // 0x7F000010, more than two thousand million.
    hugeHeader[16] = 0x7f;  // width far past the limit
    for (const std::string* bad : {&cut, &hugeHeader}) EXPECT_FALSE(decodeImage(decoder.get(), *bad));
    (void)decodeImage(decoder.get(), flipped);  // may or may not decode; must not crash
    EXPECT_FALSE(decodeImage(decoder.get(), "not a png"));
    EXPECT_FALSE(decodeImage(decoder.get(), ""));
}
