// Text drawn with SDL_ttf from fonts found by fontconfig: "DotGothic16"
// (Debian's fonts-dotgothic16) unless the style names another installed
// family; else any font for Japanese; characters the font lacks come from
// a font that has them. Needs no display: only TTF_Init, never SDL's video.
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "runtime/backend/text/FontLocator.h"
#include "runtime/text/LineBreaker.h"
#include "runtime/text/TextLayout.h"

namespace rt {

namespace {

constexpr const char* kDefaultFamily = "DotGothic16";

class TtfTextFonts : public TextFonts {
public:
    TtfTextFonts();
    ~TtfTextFonts() override;
    TtfTextFonts(const TtfTextFonts&) = delete;
    TtfTextFonts& operator=(const TtfTextFonts&) = delete;

    std::unique_ptr<TextRuns> set(const std::u32string& text, const TextStyle& style, int px) override;
    const std::string& defaultFontFile() const override { return defaultFace_.file; }

    // The face's one open font, sized to px; null when it cannot be opened.
    TTF_Font* sized(const FontLocator::Face& face, int px);

private:
    const FontLocator::Face& faceFor(const std::string& family);

    struct Open {
        TTF_Font* font = nullptr;
        int px = 0;
    };
    FontLocator locator_;
    FontLocator::Face defaultFace_;
    std::unordered_map<std::string, FontLocator::Face> families_;
    // One handle per font file, sized per use: a save far into the game
    // shows some twenty sizes, and a handle each would hold the file open
    // as many times.
    std::map<std::pair<std::string, int>, Open> fonts_; // (file, face index)
};

// A text split by font: each code point with the font that draws it.
class TtfRuns : public TextRuns {
public:
    TtfRuns(const std::u32string& text, TTF_Font* primary) : text_(text), font_(text.size(), primary), primary_(primary) {}

    void use(size_t i, TTF_Font* f) { font_[i] = f; }

    int lineHeight() override { return TTF_FontHeight(primary_); }

    int width(size_t b, size_t e) override {
        int total = 0;
        forRuns(b, e, [&](size_t rb, size_t re, TTF_Font* f) {
            int w = 0, h = 0;
            if (TTF_SizeUTF8(f, LineBreaker::encode(text_, rb, re).c_str(), &w, &h) == 0) total += w;
        });
        return total;
    }

    void draw(const std::vector<Run>& lines, int boxW, int boxH, std::vector<uint8_t>& fill) override {
        const int ascent = TTF_FontAscent(primary_);
        const SDL_Color white{255, 255, 255, 255};
        for (const auto& line : lines) {
            int x = line.x;
            forRuns(line.begin, line.end, [&](size_t rb, size_t re, TTF_Font* f) {
                std::string run = LineBreaker::encode(text_, rb, re);
                int w = 0, h = 0;
                TTF_SizeUTF8(f, run.c_str(), &w, &h);
                SDL_Surface* surf = TTF_RenderUTF8_Blended(f, run.c_str(), white);
                if (surf && surf->format->format != SDL_PIXELFORMAT_ARGB8888) {
                    SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
                    SDL_FreeSurface(surf);
                    surf = conv;
                }
                if (surf) {
                    const int top = line.y + ascent - TTF_FontAscent(f); // baselines line up across fonts
                    SDL_LockSurface(surf);
                    for (int sy = 0; sy < surf->h; ++sy) {
                        int ty = top + sy;
                        if (ty < 0 || ty >= boxH) continue;
                        auto row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surf->pixels) +
                                                                     static_cast<size_t>(sy) *
                                                                         static_cast<size_t>(surf->pitch));
                        for (int sx = 0; sx < surf->w; ++sx) {
                            int tx = x + sx;
                            if (tx < 0 || tx >= boxW) continue;
                            uint8_t a = static_cast<uint8_t>(row[sx] >> 24);
                            uint8_t& d =
                                fill[static_cast<size_t>(ty) * static_cast<size_t>(boxW) + static_cast<size_t>(tx)];
                            d = std::max(d, a);
                        }
                    }
                    SDL_UnlockSurface(surf);
                    SDL_FreeSurface(surf);
                }
                x += w;
            });
        }
    }

private:
    // Calls fn(begin, end, font) for each stretch of one font in [b, e).
    template <class Fn>
    void forRuns(size_t b, size_t e, Fn fn) const {
        while (b < e) {
            size_t r = b + 1;
            while (r < e && font_[r] == font_[b]) ++r;
            fn(b, r, font_[b]);
            b = r;
        }
    }

    const std::u32string& text_;
    std::vector<TTF_Font*> font_; // per code point
    TTF_Font* primary_;
};

TtfTextFonts::TtfTextFonts() {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf could not start: ") + TTF_GetError());
    FontLocator::Face f;
    try {
        f = locator_.family(kDefaultFamily);
        if (!f.found()) f = locator_.japanese();
        if (!f.found()) f = locator_.any();
    } catch (...) {
        TTF_Quit();
        throw;
    }
    if (!f.found()) {
        TTF_Quit();
        throw std::runtime_error("no font found through fontconfig: install the Debian package fonts-dotgothic16 "
                                 "(or any font for Japanese)");
    }
    defaultFace_ = f;
    if (!sized(f, 16)) {
        std::string why = TTF_GetError();
        TTF_Quit();
        throw std::runtime_error("cannot open font " + f.file + ": " + why);
    }
}

TtfTextFonts::~TtfTextFonts() {
    for (auto& [key, open] : fonts_)
        if (open.font) TTF_CloseFont(open.font);
    TTF_Quit();
}

TTF_Font* TtfTextFonts::sized(const FontLocator::Face& face, int px) {
    auto key = std::make_pair(face.file, face.index);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        TTF_Font* f = TTF_OpenFontIndex(face.file.c_str(), px, face.index);
        if (f) TTF_SetFontHinting(f, TTF_HINTING_NORMAL);
        fonts_.emplace(key, Open{f, px}); // a failure is remembered too
        return f;
    }
    Open& open = it->second;
    if (open.font && open.px != px) {
        if (TTF_SetFontSize(open.font, px) != 0) return nullptr;
        open.px = px;
    }
    return open.font;
}

const FontLocator::Face& TtfTextFonts::faceFor(const std::string& family) {
    auto it = families_.find(family);
    if (it != families_.end()) return it->second;
    FontLocator::Face f = family.empty() ? FontLocator::Face{} : locator_.family(family);
    if (!f.found()) f = defaultFace_;
    return families_.emplace(family, f).first->second;
}

std::unique_ptr<TextRuns> TtfTextFonts::set(const std::u32string& text, const TextStyle& style, int px) {
    TTF_Font* primary = sized(faceFor(style.font), px);
    if (!primary) primary = sized(defaultFace_, px);
    if (!primary) throw std::runtime_error("cannot open font " + defaultFace_.file);
    auto runs = std::make_unique<TtfRuns>(text, primary);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c < 0x20 || TTF_GlyphIsProvided32(primary, c)) continue;
        FontLocator::Face other = locator_.covering(c);
        if (!other.found()) continue;
        if (TTF_Font* f = sized(other, px)) runs->use(i, f);
    }
    return runs;
}

} // namespace

TextLayout& installTextRasterizer() {
    static TextLayout layout(std::make_unique<TtfTextFonts>());
    setTextRasterizer(&layout);
    return layout;
}

} // namespace rt
