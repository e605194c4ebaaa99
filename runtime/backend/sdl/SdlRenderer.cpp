#include "runtime/backend/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace rt {

namespace {

Uint8 mod(float f) {
    if (!(f > 0)) return 0;
    if (f >= 1) return 255;
    return static_cast<Uint8>(std::lround(f * 255.0f));
}

} // namespace

SdlRenderer::Viewport SdlRenderer::fit(int deviceWidth, int deviceHeight, int outputWidth, int outputHeight) {
    Viewport v;
    if (deviceWidth <= 0 || deviceHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return v;
    v.scale = std::min(static_cast<double>(outputWidth) / deviceWidth, static_cast<double>(outputHeight) / deviceHeight);
    v.w = deviceWidth * v.scale;
    v.h = deviceHeight * v.scale;
    v.x = std::floor((outputWidth - v.w) / 2);
    v.y = std::floor((outputHeight - v.h) / 2);
    return v;
}

SdlRenderer::SdlRenderer(SDL_Window* window, int deviceWidth, int deviceHeight, bool software, bool vsync)
    : deviceWidth_(deviceWidth), deviceHeight_(deviceHeight) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0"); // nearest neighbour: pixel art stays crisp
    Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (!software) renderer_ = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) throw std::runtime_error(std::string("cannot create an SDL renderer: ") + SDL_GetError());
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
}

SdlRenderer::~SdlRenderer() {
    for (auto& [id, e] : textures_) SDL_DestroyTexture(e.texture);
    SDL_DestroyRenderer(renderer_);
}

SdlRenderer::Viewport SdlRenderer::viewport() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return fit(deviceWidth_, deviceHeight_, w, h);
}

SDL_Texture* SdlRenderer::texture(const PixelBuffer& page) {
    Entry& e = textures_[page.id()];
    if (e.texture && (e.w != page.width() || e.h != page.height())) {
        SDL_DestroyTexture(e.texture);
        e.texture = nullptr;
    }
    if (!e.texture) {
        if (page.width() <= 0 || page.height() <= 0) return nullptr;
        e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, page.width(),
                                      page.height());
        if (!e.texture) return nullptr; // too big for this renderer: not drawn
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND); // straight alpha, source over
        SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeNearest);
        e.w = page.width();
        e.h = page.height();
        e.version = page.version() + 1; // forces the upload below
    }
    if (e.version != page.version()) {
        SDL_UpdateTexture(e.texture, nullptr, page.data(), page.width() * 4);
        e.version = page.version();
    }
    e.lastUsed = frame_;
    return e.texture;
}

void SdlRenderer::drawQuads(const RenderList& list, const Viewport& vp) {
    SDL_Rect clip{static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(std::lround(vp.w)),
                  static_cast<int>(std::lround(vp.h))};
    SDL_RenderSetClipRect(renderer_, &clip);
    uint32_t c = list.clearColor;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, (c >> 16) & 255, (c >> 8) & 255, c & 255, 255);
    SDL_RenderFillRect(renderer_, &clip);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    const float s = static_cast<float>(vp.scale);
    for (const DrawQuad& q : list.quads) {
        if (!std::isfinite(q.dx) || !std::isfinite(q.dy) || !std::isfinite(q.dw) || !std::isfinite(q.dh)) continue;
        if (q.dw == 0 || q.dh == 0) continue;
        SDL_FRect dst{static_cast<float>(vp.x + std::min(q.dx, q.dx + q.dw) * vp.scale),
                      static_cast<float>(vp.y + std::min(q.dy, q.dy + q.dh) * vp.scale),
                      static_cast<float>(std::fabs(q.dw)) * s, static_cast<float>(std::fabs(q.dh)) * s};
        Uint8 a = mod(q.a);
        if (a == 0) continue;
        if (!q.page) {
            uint32_t f = q.fill;
            Uint8 fa = static_cast<Uint8>(((f >> 24) * a + 127) / 255);
            if (fa == 0) continue;
            SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(((f >> 16) & 255) * mod(q.r) / 255),
                                   static_cast<Uint8>(((f >> 8) & 255) * mod(q.g) / 255),
                                   static_cast<Uint8>((f & 255) * mod(q.b) / 255), fa);
            SDL_RenderFillRectF(renderer_, &dst);
            continue;
        }
        // Keep the source inside the page, as the software renderer does.
        int sx0 = std::max(q.sx, 0), sy0 = std::max(q.sy, 0);
        const int64_t ex = int64_t{q.sx} + q.sw, ey = int64_t{q.sy} + q.sh;
        int sx1 = static_cast<int>(std::min<int64_t>(ex, q.page->width()));
        int sy1 = static_cast<int>(std::min<int64_t>(ey, q.page->height()));
        if (q.sw <= 0 || q.sh <= 0 || sx0 >= sx1 || sy0 >= sy1) continue;
        if (sx0 != q.sx || sy0 != q.sy || sx1 != ex || sy1 != ey) {
            // The destination shrinks with the source (in the quad's own, possibly mirrored, frame).
            double kx = q.dw / q.sw, ky = q.dh / q.sh;
            double nx0 = q.dx + (sx0 - q.sx) * kx, nx1 = q.dx + (sx1 - q.sx) * kx;
            double ny0 = q.dy + (sy0 - q.sy) * ky, ny1 = q.dy + (sy1 - q.sy) * ky;
            dst = SDL_FRect{static_cast<float>(vp.x + std::min(nx0, nx1) * vp.scale),
                            static_cast<float>(vp.y + std::min(ny0, ny1) * vp.scale),
                            static_cast<float>(std::fabs(nx1 - nx0) * vp.scale),
                            static_cast<float>(std::fabs(ny1 - ny0) * vp.scale)};
        }
        SDL_Texture* tex = texture(*q.page);
        if (!tex) continue;
        SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
        SDL_SetTextureColorMod(tex, mod(q.r), mod(q.g), mod(q.b));
        SDL_SetTextureAlphaMod(tex, a);
        int flip = (q.dw < 0 ? SDL_FLIP_HORIZONTAL : 0) | (q.dh < 0 ? SDL_FLIP_VERTICAL : 0);
        SDL_RenderCopyExF(renderer_, tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::draw(const RenderList& list) {
    ++frame_;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_); // the bars around the device screen
    drawQuads(list, viewport());
    evict();
}

void SdlRenderer::present() { SDL_RenderPresent(renderer_); }

std::shared_ptr<PixelBuffer> SdlRenderer::capture(const RenderList& list) {
    if (!SDL_RenderTargetSupported(renderer_)) return nullptr;
    SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                            deviceWidth_, deviceHeight_);
    if (!target) return nullptr;
    std::shared_ptr<PixelBuffer> out;
    if (SDL_SetRenderTarget(renderer_, target) == 0) {
        ++frame_;
        Viewport one;
        one.w = deviceWidth_;
        one.h = deviceHeight_;
        drawQuads(list, one);
        auto shot = std::make_shared<PixelBuffer>(deviceWidth_, deviceHeight_);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->mutableData(), deviceWidth_ * 4) == 0)
            out = shot;
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_DestroyTexture(target);
    return out;
}

void SdlRenderer::evict() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kEvictAfterFrames || !it->second.texture) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace rt
