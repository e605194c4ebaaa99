#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/render/AreaScaler.h"
#include "runtime/render/FrameComposer.h"
#include "runtime/render/PixelBuffer.h"
#include "runtime/render/RenderList.h"
#include "runtime/render/SoftwareRenderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace rt {

// Shows RenderLists (device-pixel coordinates) in a window: the emulated
// device screen scaled uniformly to fit and centred, black bars outside it.
//
// Every frame is composed by our software renderer at the device's own
// size, exactly as a screenshot is, and goes to the window as one streaming
// texture: one upload of what changed and one draw. Blending every sprite
// on the GPU costs little on a real GPU but a great deal where GL is
// software (llvmpipe, remote desktops); composing on the CPU costs the same
// everywhere and keeps the window identical to the screenshots. Only the
// regions that changed since the last frame are composed and uploaded, and
// a frame that changed nothing is neither drawn nor shown.
//
// Where GL itself runs in software (Mesa's llvmpipe: virtual machines,
// remote desktops, no GPU driver) even that one textured draw costs more than
// the whole composition, so there the frame goes to the window's own surface
// (X11 shared memory) instead, and only the changed rectangles are sent:
// `Present::Auto` chooses so; the other two force a way, for measuring.
//
// Scaling to the window: nearest-neighbour at scale 1 and above (pixel art
// stays crisp, and at whole scales each pixel is a block of the screenshot);
// below 1 area averaging, in software, so that thin strokes of text survive.
class SdlRenderer : public Renderer {
public:
    enum class Present { Auto, Gpu, Surface };

    // Where the device screen lies in the window's output pixels.
    struct Viewport {
        double scale = 1;
        double x = 0, y = 0;  // top-left
        double w = 0, h = 0;
    };
    static Viewport fit(int deviceWidth, int deviceHeight, int outputWidth, int outputHeight);

    // What the last frame cost the window (the bench counts these).
    struct Stats {
        int drawCalls = 0;       // texture copies and fills sent to SDL
        int uploads = 0;         // texture updates
        size_t uploadBytes = 0;  // pixels sent to textures, in bytes
        int regions = 0;         // rectangles composed again
        bool presented = false;  // the frame was shown
    };

    // An accelerated renderer when there is one, else SDL's software one
    // (or always the software one). Throws std::runtime_error when neither
    // can be made.
    SdlRenderer(SDL_Window* window, int deviceWidth, int deviceHeight, bool software = false, bool vsync = true,
                Present present = Present::Auto);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Composes the frame and draws it into the back buffer, if anything
    // changed (or the window needs it again); present() then shows it.
    void draw(const RenderList& list) override;
    // Shows the back buffer when draw() or repaint() put a new one there.
    void present();
    // Draws the last frame again and shows it: for a window uncovered or
    // resized while no frames run.
    void repaint();

    // The list drawn at the device's own resolution: what the window shows
    // at scale 1, and what a screenshot writes.
    std::shared_ptr<PixelBuffer> capture(const RenderList& list);
    // The composed device screen of the last frame.
    const PixelBuffer& frame() const { return composer_.frame(); }

    // What the window shows now (its output pixels, bars included).
    std::shared_ptr<PixelBuffer> readWindow() const;

    Viewport viewport() const;
    // The window's size in output pixels (more than its points on high DPI).
    void outputSize(int& w, int& h) const;
    bool accelerated() const { return accelerated_; }
    // The frame goes to the window's surface, not through an SDL renderer.
    bool usesSurface() const { return renderer_ == nullptr; }
    const Stats& lastStats() const { return stats_; }
    SDL_Renderer* sdl() const { return renderer_; }

private:
    // The picture the window shows before its last step: the device frame
    // (scale 1 and above) or that frame shrunk to the viewport (below 1).
    struct Shown {
        const PixelBuffer* picture = nullptr;
        std::vector<PixelRect> regions;  // in the picture's pixels
    };
    Shown shrink(const Viewport& vp, const std::vector<PixelRect>& regions);
    bool ensureTexture(int w, int h);
    void upload(const Shown& shown);
    void copyToWindow();
    // Surface way: the regions (device pixels) scaled into the window's surface.
    void blitToSurface(std::vector<PixelRect> regions, bool whole);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // null: the window's surface
    std::vector<int> surfaceRects_;     // changed window rectangles (x, y, w, h) to send
    int deviceWidth_, deviceHeight_;
    bool accelerated_ = false;
    FrameComposer composer_;
    AreaScaler scaler_;
    PixelBuffer small_{0, 0};  // the frame shrunk, for the renderer below scale 1
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    int outW_ = 0, outH_ = 0;
    bool composed_ = false;  // a frame has been drawn since start
    bool pending_ = false;   // the back buffer holds a frame not yet shown
    Stats stats_;
};

}  // namespace rt
