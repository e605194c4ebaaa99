/*
 * Draws UTF-8 text into a pixel buffer with SDL_ttf. Text is decoded and each code point gets a
 * font, then lines are broken and placed, and each stretch of one font is rendered into a shared
 * coverage array that is finally coloured and outlined. Layout queries go through the same shaping
 * and placing as drawing, so their positions agree. Opened fonts and family lookups are cached for
 * the life of the object, and the default face must be set before any text is shaped.
 */
#include "runtime/backend/text/FontTextRasterizer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "runtime/backend/text/Coverage.h"
#include "runtime/backend/text/FontLocator.h"
#include "runtime/backend/text/LineBreaker.h"

namespace rt {

namespace {

constexpr const char* kDefaultFamily = "DotGothic16";
constexpr double kGutter = kTextGutter;

int pixels(double units, double scale, int minimum) { return textPixels(units, scale, minimum); }

// A text split by font: each code point with the font that draws it.
struct Shaped {
    std::u32string text;
    std::vector<TTF_Font*> font; // per code point
    TTF_Font* primary = nullptr;
};

} // namespace

struct FontTextRasterizer::Impl {
    FontLocator locator;
    FontLocator::Face defaultFace;
    std::unordered_map<std::string, FontLocator::Face> families;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts; // (file, face index, pixel size)

    // The fonts have to be closed while SDL_ttf is still running, hence TTF_Quit last. It pairs
    // with the TTF_Init in the constructor of FontTextRasterizer.
    ~Impl() {
        for (auto& [key, f] : fonts)
            if (f) TTF_CloseFont(f);
        TTF_Quit();
    }

    // Returns null when the file can't be opened. The cache owns the font, so callers must not
    // close it.
    TTF_Font* open(const FontLocator::Face& face, int px) {
        auto key = std::make_tuple(face.file, face.index, px);
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        TTF_Font* f = TTF_OpenFontIndex(face.file.c_str(), px, face.index);
        if (f) TTF_SetFontHinting(f, TTF_HINTING_NORMAL);
        fonts.emplace(key, f); // a failure is remembered too
        return f;
    }

    // A family that is empty or not installed is stored with the default face, so it is looked up
    // once. The returned reference stays valid as the map grows, because unordered_map doesn't
    // move its elements.
    const FontLocator::Face& faceFor(const std::string& family) {
        auto it = families.find(family);
        if (it != families.end()) return it->second;
        FontLocator::Face f = family.empty() ? FontLocator::Face{} : locator.family(family);
        if (!f.found()) f = defaultFace;
        return families.emplace(family, f).first->second;
    }

    Shaped shape(const std::string& utf8, const TextStyle& style, int px) {
        Shaped s;
        s.text = LineBreaker::decode(utf8);
        s.primary = open(faceFor(style.font), px);
        // The family was found but its file wouldn't open at this size; the default face gets a
        // try before giving up.
        if (!s.primary) s.primary = open(defaultFace, px);
        if (!s.primary) throw std::runtime_error("cannot open font " + defaultFace.file);
        s.font.assign(s.text.size(), s.primary);
        for (size_t i = 0; i < s.text.size(); ++i) {
            char32_t c = s.text[i];
            // Control characters, newlines among them, stay with the primary font, so they cause
            // no search for another font. A character that no font covers stays there too.
            if (c < 0x20 || TTF_GlyphIsProvided32(s.primary, c)) continue;
            FontLocator::Face other = locator.covering(c);
            if (!other.found()) continue;
            if (TTF_Font* f = open(other, px)) s.font[i] = f;
        }
        return s;
    }

    // Calls fn(begin, end, font) for each stretch of one font in [b, e).
    template <class Fn>
    static void forRuns(const Shaped& s, size_t b, size_t e, Fn fn) {
        // Fonts A A B A give three calls: [0,2), [2,3) and [3,4). An empty range gives none.
        while (b < e) {
            size_t r = b + 1;
            while (r < e && s.font[r] == s.font[b]) ++r;
            fn(b, r, s.font[b]);
            b = r;
        }
    }

    // Sums the runs separately, as drawing does, so the measured width matches the distance the
    // pen moves. A run that can't be measured adds nothing.
    static int width(const Shaped& s, size_t b, size_t e) {
        int total = 0;
        forRuns(s, b, e, [&](size_t rb, size_t re, TTF_Font* f) {
            int w = 0, h = 0;
            if (TTF_SizeUTF8(f, LineBreaker::encode(s.text, rb, re).c_str(), &w, &h) == 0) total += w;
        });
        return total;
    }

    struct Placed {
        size_t begin, end;
        int x, y, width;
    };

    std::vector<Placed> place(const Shaped& s, const TextStyle& style, double scale, int boxW) {
        const int gutter = pixels(kGutter, scale, 0);
        const int avail = boxW - 2 * gutter;
        auto lines = LineBreaker::breakLines(s.text, style.wordWrap, avail,
                                             [&](size_t b, size_t e) { return static_cast<double>(width(s, b, e)); });
        const int lineHeight = TTF_FontHeight(s.primary) + pixels(style.leading, scale, INT32_MIN);
        std::vector<Placed> out;
        int y = gutter;
        for (const auto& l : lines) {
            int w = width(s, l.begin, l.end);
            int x = gutter;
            if (style.align == TextAlign::Center) x = gutter + (avail - w) / 2;
            else if (style.align == TextAlign::Right) x = boxW - gutter - w;
            out.push_back({l.begin, l.end, x, y, w});
            y += lineHeight;
        }
        return out;
    }
};

FontTextRasterizer::FontTextRasterizer() : impl_(nullptr) {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf could not start: ") + TTF_GetError());
    try {
        impl_ = std::make_unique<Impl>();
    } catch (...) {
        // No Impl exists yet to call TTF_Quit, so it is done here. Once impl_ is set, a later
        // throw in this constructor destroys it, and its destructor does the call.
        TTF_Quit();
        throw;
    }
    FontLocator& loc = impl_->locator;
    FontLocator::Face f = loc.family(kDefaultFamily);
    if (!f.found()) f = loc.japanese();
    if (!f.found()) f = loc.any();
    if (!f.found())
        throw std::runtime_error("no font found through fontconfig: install the Debian package fonts-dotgothic16 "
                                 "(or any font for Japanese)");
    impl_->defaultFace = f;
    // A trial opening, so an unusable font fails here and not at the first text drawn.
    if (!impl_->open(f, 16)) throw std::runtime_error("cannot open font " + f.file + ": " + TTF_GetError());
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
FontTextRasterizer::~FontTextRasterizer() = default;

const std::string& FontTextRasterizer::defaultFontFile() const { return impl_->defaultFace.file; }

std::vector<FontTextRasterizer::LaidLine> FontTextRasterizer::layout(const std::string& utf8, const TextStyle& style,
                                                                     double pixelScale) {
    const int px = pixels(style.size, pixelScale, 1);
    const int boxW = pixels(style.width, pixelScale, 1);
    Shaped s = impl_->shape(utf8, style, px);
    std::vector<LaidLine> out;
    for (const auto& p : impl_->place(s, style, pixelScale, boxW))
        out.push_back({LineBreaker::encode(s.text, p.begin, p.end), p.x, p.y, p.width});
    return out;
}

double FontTextRasterizer::measure(const std::string& utf8, const TextStyle& style) {
    // At scale 1 a pixel is a stage unit, so the pixel width can be returned as it is. Only the
    // first line counts; text after a newline has no effect.
    auto lines = layout(utf8, style, 1.0);
    return lines.empty() ? 0.0 : lines.front().width;
}

std::shared_ptr<PixelBuffer> FontTextRasterizer::render(const std::string& utf8, const TextStyle& style,
                                                        double pixelScale) {
    // A minimum of 1 keeps the buffer from having no pixels, even for a field of zero size.
    const int boxW = pixels(style.width, pixelScale, 1);
    const int boxH = pixels(style.height, pixelScale, 1);
    if (utf8.empty()) return std::make_shared<PixelBuffer>(boxW, boxH, 0);

    const int px = pixels(style.size, pixelScale, 1);
    Shaped s = impl_->shape(utf8, style, px);
    const int ascent = TTF_FontAscent(s.primary);

    // Coverage of the text itself, 0..255 per pixel.
    std::vector<uint8_t> fill(static_cast<size_t>(boxW) * static_cast<size_t>(boxH), 0);
    const SDL_Color white{255, 255, 255, 255};
    for (const auto& line : impl_->place(s, style, pixelScale, boxW)) {
        int x = line.x;
        Impl::forRuns(s, line.begin, line.end, [&](size_t rb, size_t re, TTF_Font* f) {
            std::string run = LineBreaker::encode(s.text, rb, re);
            int w = 0, h = 0;
            // w stays 0 if measuring fails. It moves x on after the run, whether or not a surface
            // could be drawn.
            TTF_SizeUTF8(f, run.c_str(), &w, &h);
            SDL_Surface* surf = TTF_RenderUTF8_Blended(f, run.c_str(), white);
            if (surf && surf->format->format != SDL_PIXELFORMAT_ARGB8888) {
                // The loop below reads alpha from the top byte of 32-bit pixels, which holds for
                // ARGB8888. If the conversion fails, surf is null and the run is skipped.
                SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(surf);
                surf = conv;
            }
            if (surf) {
                // With line.y 2, a primary ascent of 14 and 12 for this font, the run starts at 4,
                // and both baselines lie at 16.
                const int top = line.y + ascent - TTF_FontAscent(f); // baselines line up across fonts
                SDL_LockSurface(surf);
                for (int sy = 0; sy < surf->h; ++sy) {
                    int ty = top + sy;
                    // Glyphs may reach past the box, so rows and columns outside it are dropped
                    // before indexing.
                    if (ty < 0 || ty >= boxH) continue;
                    auto row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surf->pixels) +
                                                                 static_cast<size_t>(sy) * static_cast<size_t>(surf->pitch));
                    for (int sx = 0; sx < surf->w; ++sx) {
                        int tx = x + sx;
                        if (tx < 0 || tx >= boxW) continue;
                        uint8_t a = static_cast<uint8_t>(row[sx] >> 24);
                        uint8_t& d = fill[static_cast<size_t>(ty) * static_cast<size_t>(boxW) + static_cast<size_t>(tx)];
                        // Neighbouring runs can overlap; the larger coverage wins, so a
                        // transparent edge can't erase a glyph already drawn.
                        d = std::max(d, a);
                    }
                }
                SDL_UnlockSurface(surf);
                SDL_FreeSurface(surf);
            }
            x += w;
        });
    }

    return composeTextCoverage(fill, boxW, boxH, style, pixelScale);
}

FontTextRasterizer& installFontTextRasterizer() {
    static std::unique_ptr<FontTextRasterizer> instance;
    // If the constructor throws, instance stays null and nothing is installed, so a later call
    // tries again.
    if (!instance) instance = std::make_unique<FontTextRasterizer>();
    setTextRasterizer(instance.get());
    return *instance;
}

} // namespace rt
