/*
 * Opens an SDL window for the emulated device screen, shows RenderLists in it through an
 * SdlRenderer, and turns SDL's events into HostEvents in device pixels. The constructor picks a
 * place from the caller's size, the saved settings or the screen's free space, in that order.
 * poll() empties the SDL queue through handle(), which updates the state flags and appends to one
 * list in order of arrival; a repaint is only flagged there and done once at the end. The window's
 * place is noted while it is in its normal state and written out at the first close request, or
 * else in the destructor.
 */
#include "runtime/backend/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

namespace rt {

// The scale is the largest that fits both ways, rounded down to a half step. A 640x960 device in a
// room of 1900x1000 fits 1.04 times (1000 / 960), so floor(2.08) / 2 gives 1.0 and the window is
// 640x960; a fit of 0.8 gives 0.5, and a fit of 0.4 stays 0.4.
std::pair<int, int> SdlWindow::initialSize(int deviceWidth, int deviceHeight, int usableWidth, int usableHeight) {
    if (deviceWidth <= 0 || deviceHeight <= 0) return {640, 960};
    // Zero bounds mean the display could not be asked: open at the device's own size.
    if (usableWidth <= 0 || usableHeight <= 0) return {deviceWidth, deviceHeight};
    // Room for the title bar and the frame that the window manager adds.
    const double roomW = usableWidth - kFrameAllowanceW, roomH = usableHeight - kFrameAllowanceH;
    double fits = std::min(roomW / deviceWidth, roomH / deviceHeight);
    // Whole and half scales keep the pixel art even (every pixel the same
    // size, or at one half an exact average of four); only a screen too
    // small even for one half gets whatever fits.
    double scale = fits >= 0.5 ? std::floor(fits * 2) / 2 : fits;
    // A usable area no larger than the allowance makes the fit zero or negative; the window then
    // opens at half size.
    if (!(scale > 0)) scale = fits > 0 ? fits : 0.5;
    // At least one pixel each way, since a very small scale could round to zero.
    return {std::max(1, static_cast<int>(std::lround(deviceWidth * scale))),
            std::max(1, static_cast<int>(std::lround(deviceHeight * scale)))};
}

// Picks the display that shows most of the saved window, or the one with the nearest centre when
// none shows any, then shrinks and moves the window to lie wholly inside it. On a display of
// 1920x1040 at 0,0, a saved 640x960 window at 1800,100 comes back at 1280,80.
WindowSettings::Place SdlWindow::placeOnScreen(const WindowSettings::Place& saved,
                                               const std::vector<WindowSettings::Place>& displays) {
    using Place = WindowSettings::Place;
    // Shared area in square units. Both sides must be positive: for displays apart in both
    // directions the two negative lengths would otherwise multiply to a positive area.
    auto overlap = [&](const Place& d) {
        const long long w = std::min(saved.x + saved.width, d.x + d.width) - std::max(saved.x, d.x);
        const long long h = std::min(saved.y + saved.height, d.y + d.height) - std::max(saved.y, d.y);
        return w > 0 && h > 0 ? w * h : 0;
    };
    // Squared distance between the centres; it is only compared, so no root is needed.
    auto distance = [&](const Place& d) {
        const double dx = (saved.x + saved.width / 2.0) - (d.x + d.width / 2.0);
        const double dy = (saved.y + saved.height / 2.0) - (d.y + d.height / 2.0);
        return dx * dx + dy * dy;
    };
    const Place* best = nullptr;
    for (const Place& d : displays) {
        if (d.width <= 0 || d.height <= 0) continue;
        // Strict comparisons keep the earlier display on a tie. Distance counts only while neither
        // display overlaps the window, so a near display never beats one that shows part of it.
        if (!best || overlap(d) > overlap(*best) ||
            (overlap(d) == overlap(*best) && overlap(d) == 0 && distance(d) < distance(*best)))
            best = &d;
    }
    if (!best) return saved;
    Place p = saved;
    // Size before position: with the window no larger than the display, the upper bounds given to
    // std::clamp below cannot fall under the lower ones, which would be undefined.
    p.width = std::min(p.width, best->width);
    p.height = std::min(p.height, best->height);
    p.x = std::clamp(p.x, best->x, best->x + best->width - p.width);
    p.y = std::clamp(p.y, best->y, best->y + best->height - p.height);
    return p;
}

SdlWindow::SdlWindow(const Options& options) : options_(options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
    int w = options.windowWidth, h = options.windowHeight;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    std::optional<WindowSettings::Place> saved;
    // One missing dimension is enough to drop the caller's size: both are then replaced, by the
    // saved place or by initialSize().
    if ((w <= 0 || h <= 0) && !options.settingsFile.empty()) saved = WindowSettings::load(options.settingsFile).place();
    if (saved) {
        // Where the player left it, brought back onto the screens there are now.
        std::vector<WindowSettings::Place> displays;
        // A display whose bounds cannot be read is left out; with none left, placeOnScreen()
        // returns the saved place unchanged.
        for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
            SDL_Rect r{0, 0, 0, 0};
            if (SDL_GetDisplayUsableBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
        }
        WindowSettings::Place p = placeOnScreen(*saved, displays);
        x = p.x;
        y = p.y;
        // The minimum is applied after the fitting, so it wins over the display's size.
        w = std::max(p.width, kMinSize);
        h = std::max(p.height, kMinSize);
    } else if (w <= 0 || h <= 0) {
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
        std::tie(w, h) = initialSize(options.deviceWidth, options.deviceHeight, usable.w, usable.h);
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (options.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
    if (!window_) {
        // Copied before the shutdown call, which may change SDL's error text.
        std::string err = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot open the window: " + err);
    }
    SDL_SetWindowMinimumSize(window_, kMinSize, kMinSize);
    // Gives place_ a first value, so that a window later closed while fullscreen or minimised
    // still has a normal place to save.
    notePlace();
    try {
        renderer_ = std::make_unique<SdlRenderer>(window_, options.deviceWidth, options.deviceHeight,
                                                  options.softwareRenderer, options.vsync, options.present);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the window and the subsystem
        // are released here.
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw;
    }
    if (options.icon) setIcon(*options.icon);
}

// The place is read while the window still exists, and the renderer goes before the window it
// draws into.
SdlWindow::~SdlWindow() {
    rememberPlace();
    renderer_.reset();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::setTitle(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindow::setIcon(const PixelBuffer& icon) {
    if (icon.width() <= 0 || icon.height() <= 0) return;
    // The surface borrows the icon's pixels, 4 bytes each and rows without padding. SDL copies
    // them for the window, so the surface can be freed at once and the buffer need not outlive
    // this call.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon.data()), icon.width(), icon.height(),
                                                        32, icon.width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
}

bool SdlWindow::fullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test covers both kinds of
    // fullscreen.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::toggleFullscreen() {
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::present(const RenderList& list) {
    renderer_->draw(list);
    renderer_->present();
}

void SdlWindow::setIcon(const PixelBuffer& icon, int zoom) {
    if (zoom <= 1) {
        setIcon(icon);
        return;
    }
    // Whole steps, nearest-neighbour: the pixel art stays crisp wherever the
    // window manager shows it.
    const int w = icon.width() * zoom, h = icon.height() * zoom;
    // Negative sizes count as zero here, as a cast to size_t would turn them into huge ones.
    std::vector<uint32_t> px(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)));
    // Integer division repeats each source pixel: at zoom 3, columns 0 to 2 read source column 0
    // and columns 3 to 5 read column 1.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * static_cast<size_t>(w) + x] = icon.pixel(x / zoom, y / zoom);
    setIcon(PixelBuffer(w, h, std::move(px)));
}

// Goes from window points to output pixels, takes off the black bar, then divides by the scale.
// With a 320x480 device in an 800x960 window whose output is 1600x1920, the scale is 4 and the
// side bars are 160 wide, so windowX 400 becomes (800 - 160) / 4 = 160, the middle. Positions over
// the bars are not clamped: they come out negative or past the device's size.
std::pair<double, double> SdlWindow::toDevice(double windowX, double windowY) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    int ow = 0, oh = 0;
    renderer_->outputSize(ow, oh);
    // Window coordinates are points; the output may have more pixels (high DPI).
    double kx = ww > 0 && ow > 0 ? static_cast<double>(ow) / ww : 1,
           ky = wh > 0 && oh > 0 ? static_cast<double>(oh) / wh : 1;
    SdlRenderer::Viewport vp = SdlRenderer::fit(options_.deviceWidth, options_.deviceHeight, ow, oh);
    // No usable viewport; this also keeps the division below from dividing by zero.
    if (vp.scale <= 0) return {0, 0};
    return {(windowX * kx - vp.x) / vp.scale, (windowY * ky - vp.y) / vp.scale};
}

// Fullscreen, maximised, minimised and hidden windows are skipped, so place_ keeps the last normal
// position and size instead of being overwritten by one that should not be restored.
void SdlWindow::notePlace() {
    if (!window_ || (SDL_GetWindowFlags(window_) &
                     (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)))
        return;
    WindowSettings::Place p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    if (p.width <= 0 || p.height <= 0) return;
    place_ = p;
    placeKnown_ = true;
}

// Runs its course once: pushClose() and the destructor both call it, and placeSaved_ makes the
// second call do nothing.
void SdlWindow::rememberPlace() {
    if (options_.settingsFile.empty() || placeSaved_) return;
    notePlace();
    if (!placeKnown_) return;
    placeSaved_ = true;
    // The place is set on settings freshly loaded from the file, and nothing is written when it
    // already matches.
    WindowSettings settings = WindowSettings::load(options_.settingsFile);
    if (settings.place() == place_) return;
    settings.setPlace(place_);
    settings.save(options_.settingsFile);
}

void SdlWindow::pushClose(std::vector<HostEvent>& out) {
    // Closing the last window makes SDL send both a window close and SDL_QUIT; the caller gets one
    // Close.
    if (closed_) return;
    closed_ = true;
    // The process may end without taking the window down: keep its place now.
    rememberPlace();
    out.push_back(HostEvent{HostEvent::Kind::Close, 0, 0});
}

// A window on screen keeps playing even while another window has the
// keyboard (the player watches it earn); only a minimised or hidden one is
// in the background, as a hidden tab is in the browser.
void SdlWindow::updateActive(std::vector<HostEvent>& out) {
    // The two flags are kept apart because SDL reports them separately: a window shown again while
    // still minimised stays inactive. Events go out only when the combined state changes.
    bool active = !minimized_ && !hidden_;
    if (active == active_) return;
    active_ = active;
    out.push_back(HostEvent{active ? HostEvent::Kind::Activate : HostEvent::Kind::Deactivate, 0, 0});
}

// Called on key-up and on loss of focus. The flag pairs one KeyUp with each press, so a key-up
// that arrives after the focus was lost adds nothing.
void SdlWindow::releaseSpace(std::vector<HostEvent>& out) {
    if (!spaceDown_) return;
    spaceDown_ = false;
    HostEvent up{HostEvent::Kind::KeyUp, 0, 0};
    up.key = HostEvent::Key::Space;
    out.push_back(up);
}

void SdlWindow::handle(const SDL_Event& e, std::vector<HostEvent>& out) {
    // Converts with the window's size at the time of handling, so each pointer event leaves here
    // in device pixels.
    auto pointer = [&](HostEvent::Kind kind, double wx, double wy) {
        auto [x, y] = toDevice(wx, wy);
        out.push_back(HostEvent{kind, x, y});
    };
    switch (e.type) {
        case SDL_QUIT:
            pushClose(out);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    pushClose(out);
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    notePlace();
                    break;
                // Its release would go to another window.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    releaseSpace(out);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimized_ = true;
                    updateActive(out);
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    updateActive(out);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    hidden_ = false;
                    updateActive(out);
                    break;
                // Either event ends the minimised state, as a window can come back straight to
                // maximised.
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimized_ = false;
                    updateActive(out);
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    out.push_back(HostEvent{HostEvent::Kind::PointerOut, 0, 0});
                    break;
                // Uncovered or resized: show the last frame again, even while the
                // game is paused and runs no frames.
                case SDL_WINDOWEVENT_EXPOSED:
                    // Only a flag, so that a burst of resize events costs one repaint at the end
                    // of poll().
                    repaint_ = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    repaint_ = true;
                    notePlace();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of touches, marked with this id. The finger cases
            // below report those, so taking them here would report each touch twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            SDL_CaptureMouse(SDL_TRUE);  // the release arrives even outside the window
            pointer(HostEvent::Kind::PointerDown, e.button.x, e.button.y);
            break;
        case SDL_MOUSEBUTTONUP:
            // A release without a press seen here is dropped, so PointerUp from the mouse follows
            // a PointerDown.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            SDL_CaptureMouse(SDL_FALSE);
            pointer(HostEvent::Kind::PointerUp, e.button.x, e.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            pointer(HostEvent::Kind::PointerMove, e.motion.x, e.motion.y);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touchpads also send fingers, and the mouse events that matter with them.
            SDL_TouchDeviceType type = SDL_GetTouchDeviceType(e.tfinger.touchId);
            if (type == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || type == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) break;
            // One pointer, as on the phone the game was made for: the first finger down.
            long long id = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                // A negative finger_ means no finger is followed. While finger 5 is down, finger 6
                // is ignored here, and its moves and release fail the id test below; once 5 lifts,
                // the next press is taken.
                if (finger_ >= 0) break;
                finger_ = id;
            } else if (id != finger_) {
                break;
            }
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            HostEvent::Kind kind = e.type == SDL_FINGERDOWN ? HostEvent::Kind::PointerDown
                                   : e.type == SDL_FINGERUP ? HostEvent::Kind::PointerUp
                                                            : HostEvent::Kind::PointerMove;
            // SDL gives finger positions as fractions of the window: 0.25 across an 800-point
            // window is 200, which then goes through toDevice() like a mouse position.
            pointer(kind, e.tfinger.x * ww, e.tfinger.y * wh);
            if (e.type == SDL_FINGERUP) finger_ = -1;
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // Touchpads send fractions of a notch; "natural" scrolling comes flipped.
            double notches = e.wheel.preciseY != 0 ? e.wheel.preciseY : e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches == 0) break;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            auto [x, y] = toDevice(mx, my);
            HostEvent w{HostEvent::Kind::Wheel, x, y};
            w.wheel = notches;
            out.push_back(w);
            break;
        }
        case SDL_KEYDOWN: {
            SDL_Keycode k = e.key.keysym.sym;
            Uint16 mod = e.key.keysym.mod;
            bool altEnter = (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (mod & KMOD_ALT);
            // Repeats are left out, or holding the key would flip the mode back and forth. A
            // repeated Alt+Enter does not reach the game as Enter either, because the branch below
            // refuses Alt.
            if ((k == SDLK_F11 || altEnter) && !e.key.repeat) {
                toggleFullscreen();
            } else if (k == SDLK_q && (mod & KMOD_CTRL)) {
                // Combinations with Ctrl, Alt or the system key are not passed on as game keys;
                // Shift makes no difference.
                pushClose(out);
            } else if ((k == SDLK_ESCAPE || k == SDLK_SPACE) && !(mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) {
                // The system's key repeat is not ours: a held Space strikes at
                // the game's own pace, from the press to the release.
                if (k == SDLK_SPACE && e.key.repeat) break;
                // Lets releaseSpace() send the matching KeyUp later.
                if (k == SDLK_SPACE) spaceDown_ = true;
                HostEvent key{HostEvent::Kind::Key, 0, 0};
                key.key = k == SDLK_ESCAPE ? HostEvent::Key::Escape : HostEvent::Key::Space;
                out.push_back(key);
            } else if ((k == SDLK_BACKSPACE || k == SDLK_RETURN || k == SDLK_KP_ENTER) &&
                       !(mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) {
                // Unlike Space, these keys are passed on for each system repeat too.
                HostEvent key{HostEvent::Kind::Key, 0, 0};
                key.key = k == SDLK_BACKSPACE ? HostEvent::Key::Backspace : HostEvent::Key::Enter;
                out.push_back(key);
            }
            break;
        }
        case SDL_TEXTINPUT: {
            // Letters and digits for the game's on-screen keyboards.
            for (const char* c = e.text.text; *c; ++c)
                if (*c > ' ' && static_cast<unsigned char>(*c) < 0x7F) {
                    // Only '!' to '~' get this far. Space is left to the key events, and the bytes
                    // of a UTF-8 character beyond ASCII fail one of the two tests whether char is
                    // signed or not.
                    HostEvent t{HostEvent::Kind::Text, 0, 0};
                    t.ch = *c;
                    out.push_back(t);
                }
            break;
        }
        case SDL_KEYUP:
            // Modifiers are not looked at, so a Space pressed alone is still released when Ctrl or
            // Alt went down in between.
            if (e.key.keysym.sym == SDLK_SPACE) releaseSpace(out);
            break;
        default:
            break;
    }
}

std::vector<HostEvent> SdlWindow::poll() {
    std::vector<HostEvent> out;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, out);
    // After the queue is empty, so the frame is drawn for the window's latest size. The flag is
    // cleared first, and an event arriving later sets it again for the next poll().
    if (repaint_) {
        repaint_ = false;
        renderer_->repaint();
    }
    return out;
}

}  // namespace rt
