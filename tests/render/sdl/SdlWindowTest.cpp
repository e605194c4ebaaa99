// The window and its renderer, on SDL's dummy video driver (no display):
// geometry, event mapping, the texture cache, and pictures checked against
// the software renderer.
#include "runtime/backend/sdl/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/render/SoftwareRenderer.h"

namespace {

using rt::HostEvent;
using rt::SdlRenderer;
using rt::SdlWindow;
using Kind = HostEvent::Kind;

struct FitCase {
    const char* name;
    int dw, dh, ow, oh;
    double scale, x, y;
};

// name | device size | output size | scale, left, top
const FitCase kFit[] = {
    {"same size", 640, 960, 640, 960, 1, 0, 0},
    {"taller window: bars above and below", 640, 960, 640, 1136, 1, 0, 88},
    {"wider window: bars left and right", 750, 1334, 1920, 1080, 1080.0 / 1334, 656, 0},
    {"half size", 640, 960, 320, 480, 0.5, 0, 0},
    {"fractional", 640, 960, 750, 1334, 750.0 / 640, 0, 104},
};

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, LetterboxesUniformly) {
    const FitCase& c = GetParam();
    SdlRenderer::Viewport v = SdlRenderer::fit(c.dw, c.dh, c.ow, c.oh);
    EXPECT_NEAR(v.scale, c.scale, 1e-9) << c.name;
    EXPECT_NEAR(v.x, c.x, 0.5) << c.name;
    EXPECT_NEAR(v.y, c.y, 0.5) << c.name;
    EXPECT_LE(v.x + v.w, c.ow + 1e-9);
    EXPECT_LE(v.y + v.h, c.oh + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, FitTest, ::testing::ValuesIn(kFit));

struct SizeCase {
    const char* name;
    int dw, dh, uw, uh;
    int w, h;
};

// name | device size | monitor's usable area | starting window size
const SizeCase kSizes[] = {
    {"phone on a 1080p monitor", 750, 1334, 1920, 1080, 546, 972},
    {"phone on a 1080p monitor with a task bar", 750, 1334, 1920, 1040, 526, 936},
    {"small device on a big monitor stays 1:1", 640, 960, 3840, 2160, 640, 960},
    {"narrow monitor limits the width", 1536, 2048, 1000, 4000, 900, 1200},
    {"unknown monitor: the device size", 640, 1136, 0, 0, 640, 1136},
};

class SizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTest, FitsTheMonitor) {
    const SizeCase& c = GetParam();
    auto [w, h] = SdlWindow::initialSize(c.dw, c.dh, c.uw, c.uh);
    EXPECT_EQ(w, c.w) << c.name;
    EXPECT_EQ(h, c.h) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SizeTest, ::testing::ValuesIn(kSizes));

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 0); }

    // A 100 x 200 device in a 300 x 300 window: scale 1.5, bars 75 px wide.
    std::unique_ptr<SdlWindow> open(int dw = 100, int dh = 200, int ww = 300, int wh = 300) {
        SdlWindow::Options o;
        o.deviceWidth = dw;
        o.deviceHeight = dh;
        o.windowWidth = ww;
        o.windowHeight = wh;
        o.vsync = false;
        return std::make_unique<SdlWindow>(o);
    }

    static SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event windowEvent(Uint8 ev) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = ev;
        return e;
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
};

TEST_F(WindowTest, MapsThePointerIntoDevicePixels) {
    auto w = open();
    std::vector<HostEvent> out;
    w->handle(mouseButton(SDL_MOUSEBUTTONDOWN, 75 + 15, 30), out);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 225;
    move.motion.y = 300;
    w->handle(move, out);
    w->handle(mouseButton(SDL_MOUSEBUTTONUP, 10, 0), out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind, Kind::PointerDown);
    EXPECT_NEAR(out[0].x, 10, 1e-9);
    EXPECT_NEAR(out[0].y, 20, 1e-9);
    EXPECT_EQ(out[1].kind, Kind::PointerMove);
    EXPECT_NEAR(out[1].x, 100, 1e-9);
    EXPECT_NEAR(out[1].y, 200, 1e-9);
    EXPECT_EQ(out[2].kind, Kind::PointerUp);
    EXPECT_NEAR(out[2].x, (10 - 75) / 1.5, 1e-9) << "in the bar: outside the device, still reported";
}

TEST_F(WindowTest, FollowsTheFirstFingerAndIgnoresMiceMadeFromTouches) {
    auto w = open();
    std::vector<HostEvent> out;
    w->handle(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), out);
    w->handle(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), out);   // a second finger: ignored
    w->handle(mouseButton(SDL_MOUSEBUTTONDOWN, 150, 150, SDL_TOUCH_MOUSEID), out); // SDL's copy of the touch
    w->handle(finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f), out);
    w->handle(finger(SDL_FINGERMOTION, 7, 0.75f, 0.5f), out);
    w->handle(finger(SDL_FINGERUP, 7, 0.75f, 0.5f), out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind, Kind::PointerDown);
    EXPECT_NEAR(out[0].x, 50, 1e-6);
    EXPECT_NEAR(out[0].y, 100, 1e-6);
    EXPECT_EQ(out[1].kind, Kind::PointerMove);
    EXPECT_NEAR(out[1].x, 100, 1e-6);
    EXPECT_EQ(out[2].kind, Kind::PointerUp);
    out.clear();
    w->handle(finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f), out);
    ASSERT_EQ(out.size(), 1u) << "after the first finger lifts, the next one drives";
}

struct LifeCase {
    const char* name;
    std::vector<Uint8> events;
    std::vector<Kind> want;
};

// name | window events in order | host events
const LifeCase kLife[] = {
    {"focus lost and back", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, {Kind::Deactivate, Kind::Activate}},
    {"minimised and restored", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, {Kind::Deactivate, Kind::Activate}},
    {"minimising loses focus too: one deactivate",
     {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED},
     {Kind::Deactivate, Kind::Activate}},
    {"focus back while still minimised: still away",
     {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_GAINED},
     {Kind::Deactivate}},
    {"focus gained while active: nothing", {SDL_WINDOWEVENT_FOCUS_GAINED}, {}},
    {"pointer leaves", {SDL_WINDOWEVENT_LEAVE}, {Kind::PointerOut}},
    {"closed once", {SDL_WINDOWEVENT_CLOSE, SDL_WINDOWEVENT_CLOSE}, {Kind::Close}},
};

class LifeTest : public WindowTest, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(LifeTest, Reports) {
    const LifeCase& c = GetParam();
    auto w = open();
    std::vector<HostEvent> out;
    for (Uint8 ev : c.events) w->handle(windowEvent(ev), out);
    std::vector<Kind> got;
    for (const auto& e : out) got.push_back(e.kind);
    EXPECT_EQ(got, c.want) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, LifeTest, ::testing::ValuesIn(kLife));

TEST_F(WindowTest, QuitIsClose) {
    auto w = open();
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    auto out = w->poll();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().kind, Kind::Close);
}

// A picture with every kind of quad, drawn by SDL and by our software
// renderer: they must agree away from edges (where rounding of fractional
// edges may differ by a pixel).
rt::RenderList sampleList(const rt::PixelBuffer& page) {
    rt::RenderList l;
    l.clearColor = 0xFF203040;
    rt::DrawQuad a; // 2x scaled
    a.page = &page, a.sw = 4, a.sh = 4, a.dx = 4, a.dy = 4, a.dw = 8, a.dh = 8;
    rt::DrawQuad b = a; // mirrored both ways
    b.dx = 40, b.dw = -16, b.dy = 40, b.dh = -16;
    rt::DrawQuad c = a; // tinted and faded
    c.dx = 4, c.dy = 44, c.r = 0.5f, c.a = 0.5f;
    rt::DrawQuad d; // translucent fill
    d.fill = 0x80FFFFFF, d.dx = 30, d.dy = 2, d.dw = 12, d.dh = 10;
    rt::DrawQuad e = a; // clipped off the right edge
    e.dx = 44, e.dy = 20;
    l.quads = {a, b, c, d, e};
    return l;
}

rt::PixelBuffer samplePage() {
    std::vector<uint32_t> px(16);
    const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00000000};
    for (int i = 0; i < 16; ++i) px[static_cast<size_t>(i)] = colours[(i % 4 + i / 4) % 4];
    return rt::PixelBuffer(4, 4, px);
}

TEST_F(WindowTest, CaptureMatchesTheSoftwareRenderer) {
    auto w = open(48, 64, 96, 128);
    rt::PixelBuffer page = samplePage();
    rt::RenderList list = sampleList(page);
    auto shot = w->capture(list);
    ASSERT_TRUE(shot) << SDL_GetError();
    rt::SoftwareRenderer soft(48, 64);
    soft.draw(list);
    int differ = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 48; ++x) {
            uint32_t p = shot->pixel(x, y) | 0xFF000000, q = soft.target().pixel(x, y);
            for (int s = 0; s < 24; s += 8)
                if (std::abs(static_cast<int>((p >> s) & 255) - static_cast<int>((q >> s) & 255)) > 3) {
                    ++differ;
                    break;
                }
        }
    EXPECT_EQ(differ, 0);
}

TEST_F(WindowTest, PresentsLetterboxedAndCachesTextures) {
    auto w = open();
    rt::PixelBuffer page = samplePage();
    rt::RenderList list = sampleList(page);
    w->present(list);
    w->present(list);
    EXPECT_EQ(w->renderer().cachedTextures(), 1u) << "one page, one texture";
    // A changed picture is uploaded again: the capture shows the new pixels.
    page.mutableData()[0] = 0xFFFFFFFF;
    auto shot = w->capture(list);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixel(4, 4) | 0xFF000000, 0xFFFFFFFFu);
    EXPECT_EQ(w->renderer().cachedTextures(), 1u);
    // Unused for long enough, it is dropped.
    rt::RenderList empty;
    for (uint64_t i = 0; i <= SdlRenderer::kEvictAfterFrames + 1; ++i) w->present(empty);
    EXPECT_EQ(w->renderer().cachedTextures(), 0u);
}

TEST_F(WindowTest, TitleIconAndFullscreen) {
    auto w = open();
    w->setTitle("あやしい洞窟");
    EXPECT_STREQ(SDL_GetWindowTitle(w->sdl()), "あやしい洞窟");
    rt::PixelBuffer icon(32, 32, 0xFFFF8800);
    w->setIcon(icon); // must not crash, whatever the driver does with it
    bool before = w->fullscreen();
    w->toggleFullscreen();
    w->toggleFullscreen();
    EXPECT_EQ(w->fullscreen(), before);
}

} // namespace
