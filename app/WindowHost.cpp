#include "app/WindowHost.h"

#include <cctype>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/DesktopKeys.h"
#include "app/GameRegistry.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/backend/sdl/SdlHost.h"
#include "runtime/display/Bitmap.h"
#include "runtime/library/Library.h"
#include "runtime/storage/PrivateFiles.h"

namespace urno {

namespace {
constexpr const char* kWindowSettings = "settings.txt";

// Wall-clock time, comparable between processes but able to jump when the system clock is set;
// presentPaced uses steadyMs instead.
long long epochMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

double steadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The app icon (the art of the desktop entry's icon), as a picture of its own.
std::shared_ptr<rt::PixelBuffer> iconPicture(const rt::Library& lib) {
    if (!lib.hasPicture("AppIcon")) return nullptr;
    auto bd = rt::BitmapData::fromLibrary(lib, "AppIcon");
    std::vector<uint32_t> px;
    for (int y = 0; y < bd->pixelHeight(); ++y)
        for (int x = 0; x < bd->pixelWidth(); ++x) px.push_back(bd->pixelAt(x, y));
    return std::make_shared<rt::PixelBuffer>(bd->pixelWidth(), bd->pixelHeight(), std::move(px));
}
}  // namespace

WindowHost::WindowHost(rt::Runtime& runtime, const Options& o) : runtime_(runtime) {
    rt::SdlWindow::Options wo;
    wo.deviceWidth = o.screenW;
    wo.deviceHeight = o.screenH;
    wo.title = "urno";
    wo.fullscreen = o.fullscreen;
    // scripts/bench.sh window measures each way of showing frames.
    if (const char* way = std::getenv("URNO_WINDOW_PRESENT")) {
        if (std::string(way) == "gpu") wo.present = rt::SdlRenderer::Present::Gpu;
        if (std::string(way) == "surface") wo.present = rt::SdlRenderer::Present::Surface;
    }
    // The player's window keeps its size and place beside the save (a
    // scripted window always opens the same).
    if (!o.script) wo.settingsFile = (runtime_.files().folder() / kWindowSettings).string();
    host_ = std::make_unique<rt::SdlHost>(wo);
    host_->install(runtime_);
    if (auto icon = iconPicture(runtime_.library())) host_->window().setIcon(*icon, 2);
    host_->setOnPresented([this](const rt::RenderList& list) { counted(list); });
    app().setHost(host_.get());
    app().setExitHandler([this](int code) {
        quit_ = true;
        exitCode_ = code;
    });
}

rt::Application& WindowHost::app() const {
    return runtime_.application();
}

WindowHost::~WindowHost() {
    app().setExitHandler(nullptr);
    app().setHost(nullptr);
}

void WindowHost::tellPlayer(const std::string& message) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "urno", message.c_str(), nullptr);
}

// What drawing every quad through SDL's renderer would cost for this list,
// as the window did before: a clear and a fill, one copy or fill per visible
// quad, and an upload of every picture new or changed since it was last sent.
void WindowHost::countDrawnOneByOne(const rt::RenderList& list) {
    oneByOneDraws_ += 2;
    for (const rt::DrawQuad& q : list.quads) {
        if (!std::isfinite(q.dx) || !std::isfinite(q.dy) || !std::isfinite(q.dw) || !std::isfinite(q.dh)) continue;
        // Skips quads whose opacity would round to 0 of 255: 0.0019 gives 0.48 and is skipped,
        // 0.002 gives 0.51 and counts. The negated test also rejects a NaN opacity.
        if (q.dw == 0 || q.dh == 0 || !(q.a * 255 >= 0.5f)) continue;
        if (!q.page) {
            // A quad with no page is a plain fill, whose own alpha is the top byte: 0x80 at
            // opacity 0.5 gives 64 and counts.
            if ((q.fill >> 24) * q.a >= 0.5f) ++oneByOneDraws_;
            continue;
        }
        if (q.sw <= 0 || q.sh <= 0 || q.sx >= q.page->width() || q.sy >= q.page->height()) continue;
        ++oneByOneDraws_;
        // An upload is counted when a picture is new or its version has changed, so ten quads
        // sharing an unchanged picture add ten draws but at most one upload.
        auto [it, fresh] = sentVersions_.try_emplace(q.page->id(), q.page->version());
        if (fresh || it->second != q.page->version()) {
            it->second = q.page->version();
            ++oneByOneUploads_;
            oneByOneBytes_ += static_cast<long long>(q.page->width()) * q.page->height() * 4;
        }
    }
}

void WindowHost::reportCosts() const {
    // The totals are divided by the frame count, so a run that drew nothing prints nothing.
    if (bench_ && frames_ > 0)
        std::fprintf(stderr, "one-by-one draws %.2f uploads %.2f upload-KB %.1f (the same frames drawn quad by quad)\n",
                     static_cast<double>(oneByOneDraws_) / frames_, static_cast<double>(oneByOneUploads_) / frames_,
                     static_cast<double>(oneByOneBytes_) / 1024.0 / frames_);
    if (bench_ && frames_ > 0)
        std::fprintf(stderr, "per-frame draws %.2f uploads %.2f upload-KB %.1f shown %.2f (%lld frames)\n",
                     static_cast<double>(drawCalls_) / frames_, static_cast<double>(uploads_) / frames_,
                     static_cast<double>(uploadBytes_) / 1024.0 / frames_, static_cast<double>(presents_) / frames_,
                     frames_);
}

void WindowHost::handleEvents() {
    rt::Stage& stage = app().stage();
    rt::SdlWindow& window = host_->window();
    for (const rt::HostEvent& e : window.poll()) {
        rt::Point p = stage.screenToStage(e.x, e.y);
        switch (e.kind) {
            case rt::HostEvent::Kind::PointerDown:
                pointerHeld_ = true;
                stage.pointerDown(p.x, p.y);
                break;
            case rt::HostEvent::Kind::PointerMove:
                stage.pointerMove(p.x, p.y);
                break;
            case rt::HostEvent::Kind::PointerUp:
                pointerHeld_ = false;
                stage.pointerUp(p.x, p.y);
                break;
            case rt::HostEvent::Kind::Wheel:
                stage.pointerWheel(p.x, p.y, e.wheel);
                break;
            case rt::HostEvent::Kind::Key:
                // A key is a tap somewhere else: not while the mouse holds a press.
                if (pointerHeld_ || app().frameRate() <= 0) break;
                if (e.key == rt::HostEvent::Key::Space) space_.press(app().clock().launchMs());
                if (e.key == rt::HostEvent::Key::Escape && !closeTopmostPopup(stage) && window.fullscreen())
                    window.toggleFullscreen();
                if (e.key == rt::HostEvent::Key::Backspace) pressOnScreenKey(stage, "key_del");
                if (e.key == rt::HostEvent::Key::Enter) pressOnScreenKey(stage, "ok_btn");
                break;
            case rt::HostEvent::Kind::Text:
                if (pointerHeld_ || app().frameRate() <= 0) break;
                pressOnScreenKey(
                    stage, std::string("key_") + static_cast<char>(std::toupper(static_cast<unsigned char>(e.ch))));
                break;
            case rt::HostEvent::Kind::KeyUp:
                if (e.key == rt::HostEvent::Key::Space) space_.lift();
                break;
            case rt::HostEvent::Kind::PointerOut:
                stage.pointerOut();
                break;
            case rt::HostEvent::Kind::Deactivate:
                space_.lift();
                app().notify(rt::Event::DEACTIVATE);
                break;
            case rt::HostEvent::Kind::Activate:
                app().notify(rt::Event::ACTIVATE);
                break;
            case rt::HostEvent::Kind::Close:
                app().notify(rt::Event::EXITING);
                quit_ = true;  // closing the window ends the game even if nothing asked to
                break;
        }
        if (quit_) return;
    }
}

// Space's taps come between frames, each as a finger's would; a mouse
// press or the game paused holds them back.
void WindowHost::tapWhileSpaceHeld() {
    if (!space_.held()) return;
    const int n = space_.due(app().clock().launchMs());
    if (pointerHeld_ || app().frameRate() <= 0) return;
    rt::Stage& stage = app().stage();
    for (int i = 0; i < n; ++i) tapThePot(stage, currentScene().get());
}

void WindowHost::counted(const rt::RenderList& list) {
    if (bench_) countDrawnOneByOne(list);
    const rt::SdlRenderer::Stats& st = host_->window().renderer().lastStats();
    ++frames_;
    drawCalls_ += st.drawCalls;
    uploads_ += st.uploads;
    uploadBytes_ += st.uploadBytes;
    presents_ += st.presented ? 1 : 0;
    if (firstFrame_) {
        firstFrame_ = false;
        // scripts/bench.sh window times the start-up against an empty SDL loop.
        if (bench_) std::fprintf(stderr, "first-frame %lld\n", epochMs());
    }
}

int WindowHost::run() {
    while (!quit_) {
        handleEvents();
        if (quit_) break;
        tapWhileSpaceHeld();
        app().pump(app().clock().launchMs());
        // Asleep until the next frame or timer, and never so long that the
        // window's events wait.
        double wake = std::min(app().nextFrameDue(), app().nextTimerDue());
        double wait = std::clamp(wake - app().clock().launchMs(), 0.0, 20.0);
        if (wait > 0.5) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(wait * 1000)));
    }
    reportCosts();
    return exitCode_;
}

void WindowHost::presentPaced() {
    // Scripted runs keep the window alive but ignore the pointer, so the
    // script alone decides what happens.
    for (const rt::HostEvent& e : host_->window().poll())
        if (e.kind == rt::HostEvent::Kind::Close) quit_ = true;
    host_->present(app().stage());
    double now = steadyMs();
    if (nextPresent_ == 0) nextPresent_ = now;
    nextPresent_ += 1000.0 / 24.0;
    if (nextPresent_ > now)
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>((nextPresent_ - now) * 1000)));
    else if (now - nextPresent_ > rt::Application::kCatchUpMs)
        nextPresent_ = now;
}

}  // namespace urno
