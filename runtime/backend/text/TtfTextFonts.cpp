// Text drawn with SDL_ttf from fonts found by fontconfig: "DotGothic16"
// (Debian's fonts-dotgothic16) unless the style names another installed
// family; else any font for Japanese; characters the font lacks come from
// a font that has them. Needs no display: only TTF_Init, never SDL's video.
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "runtime/app/Runtime.h"
#include "runtime/backend/text/FontLocator.h"
#include "runtime/text/LineBreaker.h"
#include "runtime/text/TextLayout.h"

namespace rt {

namespace {

constexpr const char* kDefaultFamily = "DotGothic16";

// A font file read by the font at every size through one descriptor: each
// size is its own TTF_Font, which keeps its glyphs (resizing one font would
// empty its glyph cache at every change of size, and a late game draws
// some twenty sizes a frame), but a save far into the game would otherwise
// hold the file open once per size. Each reader keeps its own position.
class FontFile {
public:
    explicit FontFile(const std::string& path)
        : file_(SDL_RWFromFile(path.c_str(), "rb"), [](SDL_RWops* rw) {
              if (rw) SDL_RWclose(rw);
          }) {}
    bool open() const { return file_ != nullptr; }

    // A new reader at the start of the file; closing it (as TTF_CloseFont
    // does) frees it, and the file stays open for the others.
    SDL_RWops* reader() const {
        SDL_RWops* rw = SDL_AllocRW();
        if (!rw) return nullptr;
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->hidden.unknown.data1 = new Reader{file_, 0};
        rw->size = [](SDL_RWops* ctx) { return SDL_RWsize(of(ctx).file.get()); };
        rw->seek = [](SDL_RWops* ctx, Sint64 offset, int whence) -> Sint64 {
            Reader& r = of(ctx);
            Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? r.pos : SDL_RWsize(r.file.get());
            if (base < 0 || base + offset < 0) return SDL_SetError("cannot seek in the font file");
            return r.pos = base + offset;
        };
        rw->read = [](SDL_RWops* ctx, void* ptr, size_t size, size_t maxnum) -> size_t {
            Reader& r = of(ctx);
            if (SDL_RWseek(r.file.get(), r.pos, RW_SEEK_SET) < 0) return 0;
            size_t n = SDL_RWread(r.file.get(), ptr, size, maxnum);
            r.pos += static_cast<Sint64>(n * size);
            return n;
        };
        rw->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t { return 0; };
        rw->close = [](SDL_RWops* ctx) {
            delete &of(ctx);
            SDL_FreeRW(ctx);
            return 0;
        };
        return rw;
    }

private:
    struct Reader {
        std::shared_ptr<SDL_RWops> file;
        Sint64 pos;
    };
    static Reader& of(SDL_RWops* ctx) { return *static_cast<Reader*>(ctx->hidden.unknown.data1); }

    std::shared_ptr<SDL_RWops> file_;
};

class TtfTextFonts : public TextFonts {
public:
    TtfTextFonts();
    ~TtfTextFonts() override;
    TtfTextFonts(const TtfTextFonts&) = delete;
    TtfTextFonts& operator=(const TtfTextFonts&) = delete;

    std::unique_ptr<TextRuns> set(const std::u32string& text, const TextStyle& style, int px) override;
    const std::string& defaultFontFile() const override { return defaultFace_.file; }

    // The face at px; null when it cannot be opened.
    TTF_Font* open(const FontLocator::Face& face, int px);

private:
    const FontLocator::Face& faceFor(const std::string& family);

    FontLocator locator_;
    FontLocator::Face defaultFace_;
    std::unordered_map<std::string, FontLocator::Face> families_;
    std::map<std::string, FontFile> files_;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;  // (file, face index, pixel size)
};

// A text split by font: each code point with the font that draws it.
class TtfRuns : public TextRuns {
public:
    TtfRuns(const std::u32string& text, TTF_Font* primary)
        : text_(text), font_(text.size(), primary), primary_(primary) {}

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
                    const int top = line.y + ascent - TTF_FontAscent(f);  // baselines line up across fonts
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
    std::vector<TTF_Font*> font_;  // per code point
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
        throw std::runtime_error(
            "no font found through fontconfig: install the Debian package fonts-dotgothic16 "
            "(or any font for Japanese)");
    }
    defaultFace_ = f;
    if (!open(f, 16)) {
        std::string why = TTF_GetError();
        TTF_Quit();
        throw std::runtime_error("cannot open font " + f.file + ": " + why);
    }
}

TtfTextFonts::~TtfTextFonts() {
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    TTF_Quit();
}

TTF_Font* TtfTextFonts::open(const FontLocator::Face& face, int px) {
    auto key = std::make_tuple(face.file, face.index, px);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const FontFile& file = files_.try_emplace(face.file, face.file).first->second;
    TTF_Font* f = nullptr;
    if (file.open())
        if (SDL_RWops* rw = file.reader()) f = TTF_OpenFontIndexRW(rw, 1, px, face.index);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_NORMAL);
    fonts_.emplace(key, f);  // a failure is remembered too
    return f;
}

const FontLocator::Face& TtfTextFonts::faceFor(const std::string& family) {
    auto it = families_.find(family);
    if (it != families_.end()) return it->second;
    FontLocator::Face f = family.empty() ? FontLocator::Face{} : locator_.family(family);
    if (!f.found()) f = defaultFace_;
    return families_.emplace(family, f).first->second;
}

std::unique_ptr<TextRuns> TtfTextFonts::set(const std::u32string& text, const TextStyle& style, int px) {
    TTF_Font* primary = open(faceFor(style.font), px);
    if (!primary) primary = open(defaultFace_, px);
    if (!primary) throw std::runtime_error("cannot open font " + defaultFace_.file);
    auto runs = std::make_unique<TtfRuns>(text, primary);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c < 0x20 || TTF_GlyphIsProvided32(primary, c)) continue;
        FontLocator::Face other = locator_.covering(c);
        if (!other.found()) continue;
        if (TTF_Font* f = open(other, px)) runs->use(i, f);
    }
    return runs;
}

}  // namespace

TextLayout& installTextRasterizer(Runtime& runtime) {
    if (!runtime.text()) runtime.setText(std::make_shared<TextLayout>(std::make_unique<TtfTextFonts>()));
    return *runtime.text();
}

}  // namespace rt
