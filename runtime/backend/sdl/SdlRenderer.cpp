/*
 * Composes render lists into a device-sized frame on the CPU and shows it in an SDL window, scaled
 * to fit with bars around it. The pixels go either through a renderer and a streaming texture or
 * straight into the window's surface; the constructor picks the path, and a null renderer_ means
 * the surface. draw composes and transfers what changed and sets pending_; present then shows it
 * and clears the flag, so they are called in that order. repaint sends the last composed frame
 * again in full.
 */
#include "runtime/backend/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace rt {

// Takes the largest scale at which both sides fit; a size of zero or less gives the default
// viewport. A 400x800 device in a 1000x1000 output gets min(2.5, 1.25) = 1.25, so w = 500, h =
// 1000, x = 250 and y = 0.
SdlRenderer::Viewport SdlRenderer::fit(int deviceWidth, int deviceHeight, int outputWidth, int outputHeight) {
    Viewport v;
    if (deviceWidth <= 0 || deviceHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return v;
    v.scale =
        std::min(static_cast<double>(outputWidth) / deviceWidth, static_cast<double>(outputHeight) / deviceHeight);
    v.w = deviceWidth * v.scale;
    v.h = deviceHeight * v.scale;
    // Floored so that the picture starts on a whole pixel: 5 spare pixels put 2 before it and 3
    // after.
    v.x = std::floor((outputWidth - v.w) / 2);
    v.y = std::floor((outputHeight - v.h) / 2);
    return v;
}

namespace {

// Whether OpenGL here is drawn by the CPU: a throwaway hidden window asks.
bool glIsSoftware() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    // No GL window counts as not software, so the constructor still goes on to try a renderer.
    if (!probe) return false;
    bool software = false;
    if (SDL_GLContext ctx = SDL_GL_CreateContext(probe)) {
        using GetString = const unsigned char* (*)(unsigned int);
        // Looked up at run time, so nothing here links to a GL library. The context just made is
        // current, which glGetString needs.
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
        if (name) {
            std::string n(reinterpret_cast<const char*>(name));
            for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "swrast"})
                if (n.find(soft) != std::string::npos) software = true;
        }
        SDL_GL_DeleteContext(ctx);
    }
    SDL_DestroyWindow(probe);
    return software;
}

// Window surfaces of 32 bits with the colour in the low 24 take our pixels as they are.
bool plain32(const SDL_Surface* s) {
    return s && (s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888);
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Window* window, int deviceWidth, int deviceHeight, bool software, bool vsync,
                         Present present)
    : window_(window), deviceWidth_(deviceWidth), deviceHeight_(deviceHeight), composer_(deviceWidth, deviceHeight) {
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // The probe window stands last in the chain, so it is made only under Auto, and only when
    // neither the flag nor the driver hint has settled the matter.
    bool surface = present == Present::Surface ||
                   (present == Present::Auto &&
                    (software || (driver && SDL_strcasecmp(driver, "software") == 0) || glIsSoftware()));
    if (!surface) {
        Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        renderer_ = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
        // Only an explicit Gpu request takes SDL's software renderer here; Auto falls through to
        // the window surface instead.
        if (!renderer_ && present == Present::Gpu) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_) {
            SDL_RendererInfo info;
            if (SDL_GetRendererInfo(renderer_, &info) == 0) accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
            return;
        }
    }
    // The window's own pixels, sent to the display as they are (SDL would
    // otherwise route them through a GL texture again).
    if (!SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION)) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The hint above has to be in place before this first request for the surface.
    if (SDL_GetWindowSurface(window)) return;
    // No surface of its own here (Wayland, for one): any renderer will do.
    renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) throw std::runtime_error(std::string("cannot draw into the window: ") + SDL_GetError());
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
}

SdlRenderer::~SdlRenderer() {
    // The texture goes first: destroying a renderer frees its textures too, and texture_ would
    // then dangle. The window is left to its owner.
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

// Gives 0 by 0 when there is no surface, which fit answers with the default viewport. The surface
// is asked for anew each time because SDL replaces it when the window changes size.
void SdlRenderer::outputSize(int& w, int& h) const {
    w = h = 0;
    if (renderer_) {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    } else if (SDL_Surface* s = SDL_GetWindowSurface(window_)) {
        w = s->w;
        h = s->h;
    }
}

SdlRenderer::Viewport SdlRenderer::viewport() const {
    int w = 0, h = 0;
    outputSize(w, h);
    return fit(deviceWidth_, deviceHeight_, w, h);
}

// Keeps a texture of the right size and replaces any other. A new one holds nothing useful, so the
// caller must upload the whole picture after a change of size. On failure the recorded size is 0
// by 0, so a later call tries again.
bool SdlRenderer::ensureTexture(int w, int h) {
    if (texture_ && textureW_ == w && textureH_ == h) return true;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureW_ = textureH_ = 0;
    if (w <= 0 || h <= 0) return false;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) return false;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);  // the composed frame is opaque
    // The texture is stretched only at scales above 1, where nearest keeps pixel edges sharp;
    // shrinking has been done before the upload.
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    textureW_ = w;
    textureH_ = h;
    return true;
}

namespace {

int roundedSize(double v) {
    // Never below 1, so a very thin viewport still has a pixel to draw: 0.3 rounds to 0 and
    // becomes 1.
    return std::max(1, static_cast<int>(std::lround(v)));
}

// One pixel more around each region: shrinking reads across its edges.
std::vector<PixelRect> widened(const std::vector<PixelRect>& rs, int w, int h) {
    std::vector<PixelRect> out;
    for (const PixelRect& r : rs)
        out.push_back({std::max(r.x0 - 1, 0), std::max(r.y0 - 1, 0), std::min(r.x1 + 1, w), std::min(r.y1 + 1, h)});
    return out;
}

}  // namespace

// Picks the picture to transfer and its changed regions. At scale 1 or more that is the composed
// frame itself; below 1 it is small_, rescaled only where the regions land. The result points at a
// member buffer, so it must be used before the next compose or shrink changes it.
SdlRenderer::Shown SdlRenderer::shrink(const Viewport& vp, const std::vector<PixelRect>& regions) {
    Shown out;
    if (vp.scale >= 1) {
        out.picture = &composer_.frame();
        out.regions = regions;
        return out;
    }
    const int tw = roundedSize(vp.w), th = roundedSize(vp.h);
    scaler_.setup(deviceWidth_, deviceHeight_, tw, th);
    std::vector<PixelRect> rs = regions;
    // A new small_ has nothing of the old picture in it, so the full frame is scaled instead of
    // the given regions.
    if (small_.width() != tw || small_.height() != th) {
        small_ = PixelBuffer(tw, th);
        rs = {PixelRect{0, 0, deviceWidth_, deviceHeight_}};
    }
    for (const PixelRect& r : widened(rs, deviceWidth_, deviceHeight_)) {
        PixelRect t = scaler_.targetOf(r);
        scaler_.scale(composer_.frame(), small_.mutableData(), tw, t);
        out.regions.push_back(t);
    }
    out.picture = &small_;
    return out;
}

// Copies each region to the same place in the texture, so picture and texture must have the same
// size. Only copies that succeed are counted.
void SdlRenderer::upload(const Shown& shown) {
    const PixelBuffer& src = *shown.picture;
    for (const PixelRect& r : shown.regions) {
        if (r.empty()) continue;
        SDL_Rect rect{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
        // The region's first pixel: at x 10, y 3 in a picture 100 wide it is 3 * 100 + 10 = 310.
        // The full picture width stays the row pitch below.
        const uint32_t* first = src.data() + static_cast<size_t>(r.y0) * static_cast<size_t>(src.width()) + r.x0;
        if (SDL_UpdateTexture(texture_, &rect, first, src.width() * 4) == 0) {
            ++stats_.uploads;
            stats_.uploadBytes += static_cast<size_t>(rect.w) * static_cast<size_t>(rect.h) * 4;
        }
    }
}

void SdlRenderer::copyToWindow() {
    Viewport vp = viewport();
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // The window is cleared and copied in full even for a small change, since the back buffer's
    // contents cannot be relied on after a present; regions save work only in the upload.
    SDL_RenderClear(renderer_);  // the bars around the device screen
    ++stats_.drawCalls;
    if (!texture_ || vp.scale <= 0) return;
    SDL_Rect dst{static_cast<int>(vp.x), static_cast<int>(vp.y), roundedSize(vp.w), roundedSize(vp.h)};
    if (SDL_RenderCopy(renderer_, texture_, nullptr, &dst) == 0) ++stats_.drawCalls;
}

// Writes the regions into the window's own pixels and notes each written rectangle in
// surfaceRects_ as x, y, width and height, for present to send. With whole set, the full frame
// replaces the regions and the bars are painted too.
void SdlRenderer::blitToSurface(std::vector<PixelRect> regions, bool whole) {
    SDL_Surface* out = SDL_GetWindowSurface(window_);
    if (!out) return;
    const Viewport vp = fit(deviceWidth_, deviceHeight_, out->w, out->h);
    if (vp.scale <= 0) return;
    const PixelBuffer& frame = composer_.frame();
    const double s = vp.scale;
    const int vx0 = static_cast<int>(vp.x), vy0 = static_cast<int>(vp.y);
    const int vx1 = std::min(out->w, vx0 + roundedSize(vp.w)), vy1 = std::min(out->h, vy0 + roundedSize(vp.h));
    if (whole) {
        regions = {PixelRect{0, 0, deviceWidth_, deviceHeight_}};
        SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));  // the bars
    }
    if (!plain32(out)) {
        // Rare displays (16-bit and the like): SDL converts the whole frame.
        Shown shown = shrink(vp, regions);
        const PixelBuffer& src = *shown.picture;
        // This surface borrows the picture's pixels without copying them; it is only read from,
        // and freed before they can change.
        SDL_Surface* in =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(src.data()), src.width(), src.height(), 32,
                                               src.width() * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!in) return;
        // SDL blends surfaces that have an alpha channel by default; the frame has to overwrite
        // what is there.
        SDL_SetSurfaceBlendMode(in, SDL_BLENDMODE_NONE);
        SDL_Rect dst{vx0, vy0, vx1 - vx0, vy1 - vy0};
        SDL_BlitScaled(in, nullptr, out, &dst);
        SDL_FreeSurface(in);
        surfaceRects_ = {0, 0, out->w, out->h};
        stats_.uploads = 1;
        stats_.uploadBytes = static_cast<size_t>(out->w) * static_cast<size_t>(out->h) * 4;
        return;
    }
    if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
    auto* base = static_cast<uint8_t*>(out->pixels);
    // The pitch is in bytes and can be more than the width needs, so rows are stepped by it and
    // not by out->w.
    const int pitch = out->pitch / 4;
    auto sent = [&](int X0, int Y0, int X1, int Y1) {
        // Added to the list, not put in its place, so two draws before one present still send both
        // sets of rectangles.
        surfaceRects_.insert(surfaceRects_.end(), {X0, Y0, X1 - X0, Y1 - Y0});
        ++stats_.uploads;
        stats_.uploadBytes += static_cast<size_t>(X1 - X0) * static_cast<size_t>(Y1 - Y0) * 4;
    };
    if (s < 1) {
        // Area averaging straight into the window.
        const int tw = vx1 - vx0, th = vy1 - vy0;
        scaler_.setup(deviceWidth_, deviceHeight_, tw, th);
        // The scaler's targets count from the picture's corner, so the origin is moved past the
        // bars here and vx0 and vy0 are added again when the rectangle is noted.
        uint32_t* origin =
            reinterpret_cast<uint32_t*>(base) + static_cast<size_t>(vy0) * static_cast<size_t>(pitch) + vx0;
        for (const PixelRect& r : widened(regions, deviceWidth_, deviceHeight_)) {
            PixelRect t = scaler_.targetOf(r);
            if (t.empty()) continue;
            scaler_.scale(frame, origin, pitch, t);
            sent(vx0 + t.x0, vy0 + t.y0, vx0 + t.x1, vy0 + t.y1);
        }
    } else {
        const int fw = frame.width(), fh = frame.height();
        for (const PixelRect& r : regions) {
            if (r.empty()) continue;
            // The window pixels whose centres fall in the region.
            const int X0 = std::max(vx0, static_cast<int>(std::floor(vx0 + r.x0 * s)));
            const int X1 = std::min(vx1, static_cast<int>(std::ceil(vx0 + r.x1 * s)));
            const int Y0 = std::max(vy0, static_cast<int>(std::floor(vy0 + r.y0 * s)));
            const int Y1 = std::min(vy1, static_cast<int>(std::ceil(vy0 + r.y1 * s)));
            if (X0 >= X1 || Y0 >= Y1) continue;
            for (int Y = Y0; Y < Y1; ++Y) {
                uint32_t* row = reinterpret_cast<uint32_t*>(base) + static_cast<size_t>(Y) * static_cast<size_t>(pitch);
                // Samples at the pixel's centre: with s = 2 and vy0 = 0, rows 6 and 7 give 3.25
                // and 3.75, both frame row 3. The clamp keeps the last rows inside the frame.
                const int sy = std::clamp(static_cast<int>((Y + 0.5 - vy0) / s), 0, fh - 1);
                const uint32_t* in = frame.data() + static_cast<size_t>(sy) * static_cast<size_t>(fw);
                if (s == 1) {
                    std::copy(in + (X0 - vx0), in + (X1 - vx0), row + X0);
                    continue;
                }
                for (int X = X0; X < X1; ++X) row[X] = in[std::clamp(static_cast<int>((X + 0.5 - vx0) / s), 0, fw - 1)];
            }
            sent(X0, Y0, X1, Y1);
        }
    }
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    // The bars changed as well, so one rectangle over the whole surface replaces the list.
    if (whole) surfaceRects_ = {0, 0, out->w, out->h};
}

// Transfers the full frame on the first draw and after a change of output size, otherwise only
// what compose reports as changed. When nothing changed it returns early and adds nothing for
// present to show.
void SdlRenderer::draw(const RenderList& list) {
    stats_ = Stats{};
    int ow = 0, oh = 0;
    outputSize(ow, oh);
    const bool resized = ow != outW_ || oh != outH_;
    outW_ = ow;
    outH_ = oh;
    const PixelRect all{0, 0, deviceWidth_, deviceHeight_};
    std::vector<PixelRect> regions = composer_.compose(list);
    stats_.regions = static_cast<int>(regions.size());
    const bool whole = resized || !composed_;
    composed_ = true;
    if (regions.empty() && !whole) return;
    if (!renderer_) {
        blitToSurface(regions, whole);
        pending_ = true;
        return;
    }
    const Viewport vp = viewport();
    if (whole) regions = {all};
    Shown shown = shrink(vp, regions);
    // A different picture size means an empty new texture, so the regions alone would not fill it
    // and everything is sent. A 400x800 device at scale 0.5 needs 200x400; at any scale from 1 up
    // it stays 400x800 and the texture is kept.
    if (shown.picture->width() != textureW_ || shown.picture->height() != textureH_) {
        if (!ensureTexture(shown.picture->width(), shown.picture->height())) return;
        shown = shrink(vp, {all});
    }
    upload(shown);
    copyToWindow();
    pending_ = true;
}

void SdlRenderer::present() {
    // An unchanged frame costs no swap, and stats_.presented then stays as draw left it.
    if (!pending_) return;
    if (renderer_) {
        SDL_RenderPresent(renderer_);
    } else {
        std::vector<SDL_Rect> rects;
        for (size_t i = 0; i + 3 < surfaceRects_.size(); i += 4)
            rects.push_back(
                SDL_Rect{surfaceRects_[i], surfaceRects_[i + 1], surfaceRects_[i + 2], surfaceRects_[i + 3]});
        if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
        surfaceRects_.clear();
    }
    pending_ = false;
    stats_.presented = true;
}

// Needs no render list and presents by itself; before the first draw there is no frame and it does
// nothing. Storing the output size here keeps the next draw from taking it for a resize.
void SdlRenderer::repaint() {
    if (!composed_) return;
    outputSize(outW_, outH_);
    const PixelRect all{0, 0, deviceWidth_, deviceHeight_};
    if (!renderer_) {
        blitToSurface({all}, true);
    } else {
        const Viewport vp = viewport();
        Shown shown = shrink(vp, {all});
        if (!ensureTexture(shown.picture->width(), shown.picture->height())) return;
        upload(shown);
        copyToWindow();
    }
    pending_ = true;
    present();
}

// Returns the window at its output size, bars included, as ARGB pixels; null when the output has
// no size or the read fails.
std::shared_ptr<PixelBuffer> SdlRenderer::readWindow() const {
    int w = 0, h = 0;
    outputSize(w, h);
    if (w <= 0 || h <= 0) return nullptr;
    auto shot = std::make_shared<PixelBuffer>(w, h);
    uint32_t* px = shot->mutableData();
    if (renderer_) {
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, px, w * 4) != 0) return nullptr;
        return shot;
    }
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || SDL_ConvertPixels(w, h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888, px, w * 4) != 0)
        return nullptr;
    return shot;
}

// Draws the list afresh in a separate renderer at device size, without bars, so neither the window
// nor the composer's record of the last frame is touched.
std::shared_ptr<PixelBuffer> SdlRenderer::capture(const RenderList& list) {
    SoftwareRenderer r(deviceWidth_, deviceHeight_);
    r.draw(list);
    const uint32_t* px = r.target().data();
    return std::make_shared<PixelBuffer>(
        deviceWidth_, deviceHeight_, std::vector<uint32_t>(px, px + static_cast<size_t>(deviceWidth_) * deviceHeight_));
}

}  // namespace rt
