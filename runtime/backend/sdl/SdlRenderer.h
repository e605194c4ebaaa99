#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "runtime/render/PixelBuffer.h"
#include "runtime/render/RenderList.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace rt {

// Draws RenderLists (device-pixel coordinates) with SDL_Renderer into a
// window, the emulated device screen scaled uniformly to fit and centred
// (black bars outside it). Pictures become textures, kept per PixelBuffer id,
// uploaded again when the buffer's version changes and dropped when no
// frame has used them for a while. Nearest-neighbour sampling, colour and
// alpha mod for the multipliers (clamped to 0..1, as the software renderer
// does), flips for negative sizes.
class SdlRenderer : public Renderer {
public:
    // Where the device screen lies in the window's output pixels.
    struct Viewport {
        double scale = 1;
        double x = 0, y = 0; // top-left
        double w = 0, h = 0;
    };
    static Viewport fit(int deviceWidth, int deviceHeight, int outputWidth, int outputHeight);

    // An accelerated renderer when there is one, else SDL's software one
    // (or always the software one). Throws std::runtime_error when neither
    // can be made.
    SdlRenderer(SDL_Window* window, int deviceWidth, int deviceHeight, bool software = false, bool vsync = true);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Draws one frame into the back buffer (present() shows it).
    void draw(const RenderList& list) override;
    void present();

    // The list drawn at the device's own resolution, read back: a
    // screenshot of the emulated screen. Null when the renderer cannot draw
    // into textures.
    std::shared_ptr<PixelBuffer> capture(const RenderList& list);

    Viewport viewport() const;
    bool accelerated() const { return accelerated_; }
    size_t cachedTextures() const { return textures_.size(); }
    SDL_Renderer* sdl() const { return renderer_; }

    // Frames a texture may go unused before it is dropped.
    static constexpr uint64_t kEvictAfterFrames = 120;

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint32_t version = 0;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
    };
    SDL_Texture* texture(const PixelBuffer& page);
    void drawQuads(const RenderList& list, const Viewport& vp);
    void evict();

    SDL_Renderer* renderer_ = nullptr;
    int deviceWidth_, deviceHeight_;
    bool accelerated_ = false;
    uint64_t frame_ = 0;
    std::unordered_map<uint64_t, Entry> textures_;
};

} // namespace rt
