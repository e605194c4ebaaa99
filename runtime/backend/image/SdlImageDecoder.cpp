/*
 * Decodes PNG, JPEG, GIF and WebP bytes into pixel buffers with SDL2_image. decode() picks the
 * loader by the format in the header it is given, converts the surface to 32-bit ARGB and copies
 * it out, returning null when a step fails. The decoder keeps no state between calls and is handed
 * to the runtime's web views as a shared object.
 */
#include "runtime/backend/image/SdlImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <vector>

#include "runtime/app/Runtime.h"
#include "runtime/web/WebViews.h"

namespace rt {

namespace {

class SdlImageDecoder : public ImageDecoder {
public:
    SdlImageDecoder() {
        // Loads the format libraries now, so nothing is loaded later inside
        // a helper process.
        IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG | IMG_INIT_WEBP);
    }
    ~SdlImageDecoder() override = default;

    std::shared_ptr<PixelBuffer> decode(std::string_view bytes, const ImageHeader& header) override {
        // Reads straight from the caller's bytes without a copy, so they must stay alive until the
        // close below. SDL gives null for empty input.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        if (!rw) return nullptr;
        // The loader the header named, never a guess by content: the bound
        // was checked against this format's header.
        SDL_Surface* s = nullptr;
        switch (header.format) {
            case ImageHeader::Format::Png:
                s = IMG_LoadPNG_RW(rw);
                break;
            case ImageHeader::Format::Jpeg:
                s = IMG_LoadJPG_RW(rw);
                break;
            case ImageHeader::Format::Gif:
                s = IMG_LoadGIF_RW(rw);
                break;
            case ImageHeader::Format::Webp:
                s = IMG_LoadWEBP_RW(rw);
                break;
            case ImageHeader::Format::Unknown:
                break;
        }
        // These loaders leave the stream open whether or not they succeed, so it is closed here
        // once for every case.
        SDL_RWclose(rw);
        if (!s) return nullptr;
        // Colour keys (GIF transparency) become alpha in the conversion.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        // The conversion made a new surface, so the first one can go even when the conversion
        // failed.
        SDL_FreeSurface(s);
        if (!argb) return nullptr;
        std::shared_ptr<PixelBuffer> out;
        if (argb->w > 0 && argb->h > 0 && SDL_LockSurface(argb) == 0) {
            // Rows are copied one by one because a surface's pitch may be larger than width times
            // four, while PixelBuffer gets its rows without gaps.
            std::vector<uint32_t> px(size_t(argb->w) * argb->h);
            for (int y = 0; y < argb->h; ++y)
                std::memcpy(px.data() + size_t(y) * argb->w,
                            static_cast<const char*>(argb->pixels) + size_t(y) * argb->pitch, size_t(argb->w) * 4);
            SDL_UnlockSurface(argb);
            out = std::make_shared<PixelBuffer>(argb->w, argb->h, std::move(px));
        }
        SDL_FreeSurface(argb);
        return out;
    }
};

}  // namespace

std::shared_ptr<ImageDecoder> makeSdlImageDecoder() {
    return std::make_shared<SdlImageDecoder>();
}

void installSdlImageDecoder(Runtime& runtime) {
    runtime.webViews().setImageDecoder(makeSdlImageDecoder());
}

}  // namespace rt
