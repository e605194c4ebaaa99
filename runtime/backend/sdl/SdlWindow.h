#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/app/HostEvent.h"
#include "runtime/backend/sdl/SdlRenderer.h"
#include "runtime/backend/sdl/WindowSettings.h"
#include "runtime/render/PixelBuffer.h"
#include "runtime/render/RenderList.h"

struct SDL_Window;
union SDL_Event;

namespace rt {

// The desktop window showing the emulated device screen (W x H device
// pixels), scaled uniformly to fit and centred. It starts at a size that
// fits the monitor, can be resized, and F11 (or Alt+Enter) toggles full
// screen. poll() turns SDL's events into HostEvents: mouse and the first
// finger as pointer events in device pixels, the wheel (and a touchpad's
// two-finger scroll) as Wheel, minimising or hiding as Deactivate and
// their return as Activate (a window that only lost the focus plays on),
// closing or Ctrl+Q as Close, Esc and Space as Key (and Space let go, or
// the focus lost while it is down, as KeyUp), the pointer leaving the
// window as PointerOut. When the window is uncovered or resized, poll() shows the last frame again by itself. Given
// a settings file, it opens at the size and place it was closed at (brought
// back on screen when the displays have changed). The frame loop belongs to
// the caller.
class SdlWindow {
public:
    struct Options {
        int deviceWidth = 640, deviceHeight = 960;
        std::string title = "urno";
        const PixelBuffer* icon = nullptr;
        int windowWidth = 0, windowHeight = 0;  // 0: fit the monitor
        bool fullscreen = false;
        bool softwareRenderer = false;  // SDL's software renderer even where a GPU is
        bool vsync = true;
        bool resizable = true;
        SdlRenderer::Present present = SdlRenderer::Present::Auto;  // how frames reach the window
        // The settings file where the window's size and place are kept
        // between runs ("": forget them). Used when no size is given.
        std::string settingsFile;
    };

    // Throws std::runtime_error when SDL's video, the window or a renderer
    // cannot be started.
    explicit SdlWindow(const Options& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Everything that happened since the last call, in order.
    std::vector<HostEvent> poll();
    // Draws the list (device-pixel coordinates) and shows it.
    void present(const RenderList& list);
    // The emulated screen at device resolution (see SdlRenderer::capture).
    std::shared_ptr<PixelBuffer> capture(const RenderList& list) { return renderer_->capture(list); }

    void setTitle(const std::string& title);
    void setIcon(const PixelBuffer& icon);
    // The icon enlarged by a whole factor, pixel for pixel.
    void setIcon(const PixelBuffer& icon, int zoom);
    void toggleFullscreen();
    bool fullscreen() const;

    int deviceWidth() const { return options_.deviceWidth; }
    int deviceHeight() const { return options_.deviceHeight; }
    SdlRenderer& renderer() { return *renderer_; }
    SDL_Window* sdl() const { return window_; }

    // The starting window size: the device screen at the largest whole or
    // half scale (0.5, 1, 1.5, 2, ...) that fits the monitor's usable area
    // with room for the window's frame; below one half, what fits.
    static std::pair<int, int> initialSize(int deviceWidth, int deviceHeight, int usableWidth, int usableHeight);
    static constexpr int kFrameAllowanceW = 16, kFrameAllowanceH = 48;
    static constexpr int kMinSize = 64;  // the smallest window, either way
    // A remembered place brought onto the displays there are now (their
    // usable areas): kept as it is where it lies wholly on one; otherwise
    // moved onto the display it overlaps most (the nearest when none), and
    // made smaller where it is larger than that display.
    static WindowSettings::Place placeOnScreen(const WindowSettings::Place& saved,
                                               const std::vector<WindowSettings::Place>& displays);
    // A point in window coordinates, in device pixels (it may fall outside
    // the device screen, in the bars).
    std::pair<double, double> toDevice(double windowX, double windowY) const;

    // One SDL event, as poll() handles it (exposed for tests).
    void handle(const SDL_Event& e, std::vector<HostEvent>& out);

private:
    void updateActive(std::vector<HostEvent>& out);
    void releaseSpace(std::vector<HostEvent>& out);
    void pushClose(std::vector<HostEvent>& out);
    // The window's place while it is neither full screen, maximised nor
    // minimised: what the next run opens at.
    void notePlace();
    void rememberPlace();

    Options options_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    bool minimized_ = false, hidden_ = false, active_ = true;
    bool closed_ = false;
    long long finger_ = -1;  // the finger that drives the pointer, -1: none down
    bool mouseDown_ = false;
    bool spaceDown_ = false;  // reported pressed, its release still owed
    bool repaint_ = false;    // uncovered or resized since the last poll
    WindowSettings::Place place_;
    bool placeKnown_ = false, placeSaved_ = false;
};

}  // namespace rt
