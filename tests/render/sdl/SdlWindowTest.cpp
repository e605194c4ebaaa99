// The window and its renderer, on SDL's dummy video driver (no display):
// geometry, event mapping, and what the window shows checked against the
// screenshot (the software renderer).
#include "runtime/backend/sdl/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include "tests/common/CaseName.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "runtime/library/Library.h"
#include "runtime/render/CanvasFrame.h"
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

INSTANTIATE_TEST_SUITE_P(Table, FitTest, ::testing::ValuesIn(kFit), urno_test::CaseName{});

struct SizeCase {
    const char* name;
    int dw, dh, uw, uh;
    int w, h;
};

// name | device size | monitor's usable area | starting window size
// (whole or half scales, with room for the window's frame: 16 x 48)
const SizeCase kSizes[] = {
    {"phone on a 1080p monitor: one half", 750, 1334, 1920, 1080, 375, 667},
    {"phone on a 1366x768 laptop: one half, not 0.518", 750, 1334, 1366, 740, 375, 667},
    {"phone on a 1600p monitor: scale 1", 750, 1334, 2560, 1600, 750, 1334},
    {"small device on a 4K monitor: a whole scale", 640, 960, 3840, 2160, 1280, 1920},
    {"one and a half", 640, 960, 1920, 1500, 960, 1440},
    {"three and a half", 320, 480, 3840, 1740, 1120, 1680},
    {"tiny screen: below one half, what fits", 750, 1334, 400, 400, 198, 352},
    {"unknown monitor: the device size", 640, 1136, 0, 0, 640, 1136},
};

class SizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTest, FitsTheMonitor) {
    const SizeCase& c = GetParam();
    auto [w, h] = SdlWindow::initialSize(c.dw, c.dh, c.uw, c.uh);
    EXPECT_EQ(w, c.w) << c.name;
    EXPECT_EQ(h, c.h) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SizeTest, ::testing::ValuesIn(kSizes), urno_test::CaseName{});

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
    w->handle(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f), out);                          // a second finger: ignored
    w->handle(mouseButton(SDL_MOUSEBUTTONDOWN, 150, 150, SDL_TOUCH_MOUSEID), out);  // SDL's copy of the touch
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
    {"focus lost and back: on screen, plays on", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, {}},
    {"minimised and restored",
     {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
     {Kind::Deactivate, Kind::Activate}},
    {"hidden and shown", {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}, {Kind::Deactivate, Kind::Activate}},
    {"minimising loses focus too: one deactivate",
     {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED},
     {Kind::Deactivate, Kind::Activate}},
    {"focus back while still minimised: still away",
     {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_GAINED},
     {Kind::Deactivate}},
    {"shown while still minimised: still away",
     {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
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

INSTANTIATE_TEST_SUITE_P(Table, LifeTest, ::testing::ValuesIn(kLife), urno_test::CaseName{});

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
    rt::DrawQuad a;  // 2x scaled
    a.page = &page, a.sw = 4, a.sh = 4, a.dx = 4, a.dy = 4, a.dw = 8, a.dh = 8;
    rt::DrawQuad b = a;  // mirrored both ways
    b.dx = 40, b.dw = -16, b.dy = 40, b.dh = -16;
    rt::DrawQuad c = a;  // tinted and faded
    c.dx = 4, c.dy = 44, c.r = 0.5f, c.a = 0.5f;
    rt::DrawQuad d;  // translucent fill
    d.fill = 0x80FFFFFF, d.dx = 30, d.dy = 2, d.dw = 12, d.dh = 10;
    rt::DrawQuad e = a;  // clipped off the right edge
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

using Present = SdlRenderer::Present;

// The window shows the screenshot: at scale 1 pixel for pixel, at whole
// scales each pixel as a block, with black bars around; through the
// window's surface and through an SDL renderer alike.
struct ShowCase {
    const char* name;
    int ww, wh;  // window size for the 48 x 64 device
    Present way;
};

// name | window size | how frames reach it
const ShowCase kShow[] = {
    {"scale 1, surface", 48, 64, Present::Surface},
    {"scale 2, surface", 96, 128, Present::Surface},
    {"scale 3 with bars, surface", 160, 192, Present::Surface},
    {"scale 1, renderer", 48, 64, Present::Gpu},
    {"scale 2 with bars, renderer", 110, 128, Present::Gpu},
};

class ShowTest : public WindowTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowTest, WindowIsTheScreenshot) {
    const ShowCase& c = GetParam();
    SdlWindow::Options o;
    o.deviceWidth = 48;
    o.deviceHeight = 64;
    o.windowWidth = c.ww;
    o.windowHeight = c.wh;
    o.vsync = false;
    o.present = c.way;
    SdlWindow w(o);
    ASSERT_EQ(w.renderer().usesSurface(), c.way == Present::Surface);
    rt::PixelBuffer page = samplePage();
    rt::RenderList list = sampleList(page);
    auto shot = w.capture(list);  // the screenshot's way
    w.renderer().draw(list);
    auto shown = w.renderer().readWindow();
    ASSERT_TRUE(shot && shown) << SDL_GetError();
    SdlRenderer::Viewport vp = w.renderer().viewport();
    const int k = static_cast<int>(vp.scale);
    ASSERT_EQ(vp.scale, k) << "a whole scale";
    int differ = 0;
    for (int y = 0; y < shown->height(); ++y)
        for (int x = 0; x < shown->width(); ++x) {
            int dx = x - static_cast<int>(vp.x), dy = y - static_cast<int>(vp.y);
            bool inside = dx >= 0 && dy >= 0 && dx < 48 * k && dy < 64 * k;
            uint32_t want = inside ? shot->pixel(dx / k, dy / k) : 0xFF000000u;
            if ((shown->pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF)) ++differ;
        }
    EXPECT_EQ(differ, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, ShowTest, ::testing::ValuesIn(kShow), urno_test::CaseName{});

// Frames that change a little are composed and sent only where they
// changed, and still come out as whole frames would; a frame that changed
// nothing is not shown at all. The page's canvas takes the same path: only
// the rectangles that come back are put on it, and it shows what the
// window shows.
TEST_F(WindowTest, ChangedRegionsOnlyAndTheSameFramesAsWhole) {
    for (Present way : {Present::Surface, Present::Gpu}) {
        SdlWindow::Options o;
        o.deviceWidth = 64;
        o.deviceHeight = 96;
        o.windowWidth = 64;
        o.windowHeight = 96;
        o.vsync = false;
        o.present = way;
        SdlWindow w(o);
        rt::PixelBuffer page = samplePage();
        rt::RenderList list = sampleList(page);
        rt::CanvasFrame canvasFrame(64, 96);
        std::vector<uint8_t> canvas(size_t{64} * 96 * 4, 0);  // what the page's canvas holds
        auto put = [&] {
            long long bytes = 0;
            for (const rt::PixelRect& r : canvasFrame.update(list))
                for (int y = r.y0; y < r.y1; ++y) {
                    size_t at = (static_cast<size_t>(y) * 64 + static_cast<size_t>(r.x0)) * 4;
                    std::copy_n(canvasFrame.rgba() + at, static_cast<size_t>(r.x1 - r.x0) * 4, canvas.data() + at);
                    bytes += (r.x1 - r.x0) * 4;
                }
            return bytes;
        };
        w.present(list);
        EXPECT_TRUE(w.renderer().lastStats().presented);
        EXPECT_EQ(put(), 64 * 96 * 4) << "the first frame is put whole";
        w.present(list);
        EXPECT_FALSE(w.renderer().lastStats().presented) << "nothing changed";
        EXPECT_EQ(w.renderer().lastStats().uploads, 0);
        EXPECT_EQ(put(), 0) << "nothing changed, nothing put";
        std::mt19937 rng(11);
        for (int frame = 0; frame < 40; ++frame) {
            // Move one quad, fade another, now and then change the picture or add a quad.
            rt::DrawQuad& q = list.quads[static_cast<size_t>(rng() % list.quads.size())];
            q.dx += static_cast<int>(rng() % 7) - 3;
            q.dy += static_cast<int>(rng() % 5) - 2;
            if (frame % 5 == 0) list.quads.back().a = static_cast<float>(rng() % 100) / 100.0f;
            if (frame % 7 == 0) page.mutableData()[rng() % 16] = 0xFF000000u | static_cast<uint32_t>(rng());
            if (frame % 9 == 0) {
                rt::DrawQuad copy = list.quads[0];
                copy.dx += 20;
                list.quads.insert(list.quads.begin() + 1, copy);
            }
            if (frame % 11 == 0 && list.quads.size() > 3) list.quads.erase(list.quads.begin() + 2);
            w.present(list);
            EXPECT_LT(w.renderer().lastStats().uploadBytes, size_t{64} * 96 * 4) << "not the whole frame";
            EXPECT_LT(put(), 64 * 96 * 4) << "not the whole frame put";
            rt::SoftwareRenderer whole(64, 96);
            whole.draw(list);
            auto shown = w.renderer().readWindow();
            ASSERT_TRUE(shown);
            int differ = 0;
            for (int y = 0; y < 96; ++y)
                for (int x = 0; x < 64; ++x) {
                    uint32_t want = whole.target().pixel(x, y);
                    const uint8_t* px = canvas.data() + (static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4;
                    uint32_t onCanvas = 0xFF000000u | uint32_t{px[0]} << 16 | uint32_t{px[1]} << 8 | px[2];
                    differ += (w.renderer().frame().pixel(x, y) != want) +
                              ((shown->pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF)) +
                              (onCanvas != (0xFF000000u | want)) + (px[3] != 255);
                }
            ASSERT_EQ(differ, 0) << "frame " << frame << (way == Present::Surface ? " (surface)" : " (renderer)");
        }
    }
}

// Below scale 1 area averaging: a one-pixel line leaves a mark at any
// scale, where nearest-neighbour sampling (or a plain linear filter) would
// skip some.
TEST_F(WindowTest, SmallWindowsKeepThinStrokes) {
    for (Present way : {Present::Surface, Present::Gpu})
        for (int ww : {160, 120, 80, 64}) {  // scales 0.667, 0.5, 0.333, 0.267
            SdlWindow::Options o;
            o.deviceWidth = 240;
            o.deviceHeight = 240;
            o.windowWidth = ww;
            o.windowHeight = ww;
            o.vsync = false;
            o.present = way;
            SdlWindow w(o);
            rt::RenderList list;
            list.clearColor = 0xFF000000;
            for (int x = 1; x < 240; x += 7) {  // one-pixel white columns
                rt::DrawQuad q;
                q.fill = 0xFFFFFFFF, q.dx = x, q.dy = 0, q.dw = 1, q.dh = 240;
                list.quads.push_back(q);
            }
            w.renderer().draw(list);
            auto shown = w.renderer().readWindow();
            ASSERT_TRUE(shown);
            ASSERT_EQ(shown->width(), ww);
            const double k = ww / 240.0;
            for (int x = 1; x < 240; x += 7) {
                // The line's cover of the pixels it falls on: at worst half each.
                const int X = static_cast<int>(x * k);
                int got = 0;
                for (int at : {X - 1, X, X + 1})
                    if (at >= 0 && at < ww) got = std::max(got, static_cast<int>(shown->pixel(at, ww / 2) & 255));
                EXPECT_GE(got, static_cast<int>(255 * k / 2) - 2) << "column " << x << " at width " << ww;
            }
        }
}

TEST_F(WindowTest, RepaintsTheLastFrameWithoutANewOne) {
    auto w = open(64, 96, 64, 96);
    rt::PixelBuffer page = samplePage();
    rt::RenderList list = sampleList(page);
    w->present(list);
    auto before = w->renderer().readWindow();
    ASSERT_TRUE(before);
    // The window is uncovered: poll shows the last frame again by itself.
    SDL_Surface* s = SDL_GetWindowSurface(w->sdl());
    ASSERT_TRUE(s);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 0, 255));  // what an uncovered window may hold
    SDL_Event ex{};
    ex.type = SDL_WINDOWEVENT;
    ex.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&ex);
    w->poll();
    auto after = w->renderer().readWindow();
    ASSERT_TRUE(after);
    int differ = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 64; ++x) differ += (before->pixel(x, y) & 0xFFFFFF) != (after->pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differ, 0);
}

struct KeyCase {
    const char* name;
    Uint32 type;
    SDL_Keycode key;
    Uint16 mod;
    Uint8 repeat;
    std::vector<Kind> want;
    HostEvent::Key which;
};

// name | event | key | modifiers | repeat | host events | which key
const KeyCase kKeys[] = {
    {"Esc", SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE, 0, {Kind::Key}, HostEvent::Key::Escape},
    {"Space", SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, 0, {Kind::Key}, HostEvent::Key::Space},
    {"Space repeat: not a press of its own", SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, 1, {}, HostEvent::Key::None},
    {"Ctrl+Q quits", SDL_KEYDOWN, SDLK_q, KMOD_LCTRL, 0, {Kind::Close}, HostEvent::Key::None},
    {"Q alone: nothing", SDL_KEYDOWN, SDLK_q, KMOD_NONE, 0, {}, HostEvent::Key::None},
    {"Ctrl+Space: not a tap", SDL_KEYDOWN, SDLK_SPACE, KMOD_LCTRL, 0, {}, HostEvent::Key::None},
    {"key release: nothing", SDL_KEYUP, SDLK_ESCAPE, KMOD_NONE, 0, {}, HostEvent::Key::None},
};

class KeyTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, Reports) {
    const KeyCase& c = GetParam();
    auto w = open();
    SDL_Event e{};
    e.type = c.type;
    e.key.keysym.sym = c.key;
    e.key.keysym.mod = c.mod;
    e.key.repeat = c.repeat;
    std::vector<HostEvent> out;
    w->handle(e, out);
    std::vector<Kind> got;
    for (const auto& h : out) got.push_back(h.kind);
    EXPECT_EQ(got, c.want) << c.name;
    if (!out.empty()) {
        EXPECT_EQ(out[0].key, c.which) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KeyTest, ::testing::ValuesIn(kKeys), urno_test::CaseName{});

// A held Space: one press, the repeats dropped, then its release; a release
// owed when the window loses the keyboard, which would never send it.
TEST_F(WindowTest, SpaceHeldThenLetGo) {
    auto w = open();
    auto key = [](Uint32 type, Uint8 repeat) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_SPACE;
        e.key.repeat = repeat;
        return e;
    };
    auto kinds = [](const std::vector<HostEvent>& out) {
        std::vector<Kind> got;
        for (const auto& h : out) got.push_back(h.kind);
        return got;
    };
    std::vector<HostEvent> out;
    w->handle(key(SDL_KEYDOWN, 0), out);
    w->handle(key(SDL_KEYDOWN, 1), out);
    w->handle(key(SDL_KEYDOWN, 1), out);
    w->handle(key(SDL_KEYUP, 0), out);
    w->handle(key(SDL_KEYUP, 0), out);
    EXPECT_EQ(kinds(out), (std::vector<Kind>{Kind::Key, Kind::KeyUp}));
    EXPECT_EQ(out.back().key, HostEvent::Key::Space);
    out.clear();
    w->handle(key(SDL_KEYDOWN, 0), out);
    w->handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), out);
    w->handle(key(SDL_KEYUP, 0), out);
    EXPECT_EQ(kinds(out), (std::vector<Kind>{Kind::Key, Kind::KeyUp})) << "focus lost: let go, and still playing";
}

TEST_F(WindowTest, WheelInNotchesAtThePointer) {
    auto w = open();
    std::vector<HostEvent> out;
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1;  // towards the player: scrolling down
    e.wheel.preciseY = -1;
    w->handle(e, out);
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling
    e.wheel.y = 0;
    e.wheel.preciseY = 0.25f;  // a touchpad's fraction
    w->handle(e, out);
    e.wheel.which = SDL_TOUCH_MOUSEID;
    w->handle(e, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, Kind::Wheel);
    EXPECT_DOUBLE_EQ(out[0].wheel, -1);
    EXPECT_DOUBLE_EQ(out[1].wheel, -0.25);
}

// The window's icon is the app icon's art, in the built library by the name
// the window looks up.
TEST_F(WindowTest, TheLibraryHoldsTheAppIcon) {
    rt::Library lib;
    lib.load(std::string(URNO_BINARY_DIR) + "/assets");
    ASSERT_TRUE(lib.hasPicture("AppIcon"));
    const rt::PictureDef& icon = lib.picture("AppIcon");
    EXPECT_EQ(icon.w, 48);
    EXPECT_EQ(icon.h, 48);
}

TEST_F(WindowTest, TitleIconAndFullscreen) {
    auto w = open();
    w->setTitle("あやしい洞窟");
    EXPECT_STREQ(SDL_GetWindowTitle(w->sdl()), "あやしい洞窟");
    rt::PixelBuffer icon(32, 32, 0xFFFF8800);
    w->setIcon(icon);  // must not crash, whatever the driver does with it
    w->setIcon(icon, 2);
    bool before = w->fullscreen();
    w->toggleFullscreen();
    w->toggleFullscreen();
    EXPECT_EQ(w->fullscreen(), before);
}

}  // namespace
