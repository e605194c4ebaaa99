/*
 * Draws a library symbol in software into an ARGB pixel buffer, or measures it. bounds() and
 * render() run the same draw() walk, which goes down through nested clips, multiplying scales and
 * tints on the way; measuring_ decides whether drawPicture() grows the box acc_ or paints. Rects
 * are painted as stretched pictures, and painted pixels end in blend(), which clips them to w_ by
 * h_. render() must size px_ before it draws, and the fonts opened for text stay cached for the
 * life of the Preview.
 */
#include "tools/assetc/Preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#ifdef ASSETC_HAVE_TTF
#include <SDL2/SDL_ttf.h>
#endif

namespace assetc {
namespace {

#ifdef ASSETC_HAVE_TTF
// Owns the fonts it opens, one per pixel size, and closes them before TTF_Quit, which has to come
// last.
struct Fonts {
    std::map<int, TTF_Font*> bySize;
    std::string path;
    bool ok = false;
    Fonts() {
        const char* env = std::getenv("URNO_FONT");
        path = env ? env : "/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf";
        ok = TTF_Init() == 0;
    }
    ~Fonts() {
        for (auto& [s, f] : bySize) TTF_CloseFont(f);
        if (ok) TTF_Quit();
    }
    TTF_Font* get(int size) {
        if (!ok) return nullptr;
        auto it = bySize.find(size);
        if (it != bySize.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(path.c_str(), size);
        // A failed open is stored as null too, so that size isn't tried again and drawText() keeps
        // to its fallback.
        bySize[size] = f;
        return f;
    }
};
#endif

}  // namespace

Preview::~Preview() {
#ifdef ASSETC_HAVE_TTF
    // The cast back from void* is what makes the Fonts destructor run; with no text painted the
    // pointer is null and delete does nothing.
    delete static_cast<Fonts*>(fontCache_);
#endif
}

// Source-over on colours not premultiplied by alpha, with c scaling red, green, blue and alpha.
// White at c[3] = 0.5 over opaque black gives a = 0.5, oa = 1 and channels of 127.5, stored as
// 128.
void Preview::blend(int x, int y, uint32_t argb, const float* c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float a = static_cast<float>(argb >> 24) / 255.f * c[3];
    if (a <= 0) return;
    a = std::min(a, 1.f);
    float r = static_cast<float>((argb >> 16) & 255) * c[0], g = static_cast<float>((argb >> 8) & 255) * c[1],
          b = static_cast<float>(argb & 255) * c[2];
    uint32_t& d = px_[static_cast<size_t>(y) * w_ + x];
    float da = static_cast<float>(d >> 24) / 255.f;
    float oa = a + da * (1 - a);
    auto ch = [&](float s, int shift) {
        float dv = static_cast<float>((d >> shift) & 255);
        float v = oa > 0 ? (s * a + dv * da * (1 - a)) / oa : 0;
        // Tints above 1 can push a channel past 255; unclamped, it would spill into its neighbour
        // when the channels are packed.
        return static_cast<uint32_t>(std::clamp(v, 0.f, 255.f) + 0.5f);
    };
    d = (static_cast<uint32_t>(oa * 255 + 0.5f) << 24) | (ch(r, 16) << 16) | (ch(g, 8) << 8) | ch(b, 0);
}

// Places the picture so that its origin falls on the transform's offset, then picks the nearest
// source pixel. A negative scale leaves x0 > x1 and mirrors it: with x0 = 50, x1 = 40 and w = 10,
// target column 40 gives u = 0.95, source column 9.
void Preview::drawPicture(const rt::PictureDef& p, const Xf& xf) {
    double s = p.scale;
    double x0 = xf.tx + xf.sx * (-p.originX * s), y0 = xf.ty + xf.sy * (-p.originY * s);
    double x1 = x0 + xf.sx * p.w * s, y1 = y0 + xf.sy * p.h * s;
    double lx = std::min(x0, x1), hx = std::max(x0, x1), ly = std::min(y0, y1), hy = std::max(y0, y1);
    if (measuring_) {
        // The first box replaces acc_ outright; merging it with the zeroed box would stretch the
        // bounds to the stage's 0,0.
        if (!any_)
            acc_ = {lx, ly, hx - lx, hy - ly}, any_ = true;
        else {
            // The new corner is held aside because the right and bottom edges still need the old
            // acc_.x and acc_.y.
            double ax = std::min(acc_.x, lx), ay = std::min(acc_.y, ly);
            acc_.w = std::max(acc_.x + acc_.w, hx) - ax, acc_.h = std::max(acc_.y + acc_.h, hy) - ay;
            acc_.x = ax, acc_.y = ay;
        }
        return;
    }
    for (int y = std::max(0, int(std::floor(ly))); y < std::min(h_, int(std::ceil(hy))); ++y)
        for (int x = std::max(0, int(std::floor(lx))); x < std::min(w_, int(std::ceil(hx))); ++x) {
            // Samples at the pixel's centre, so an edge pixel whose centre lies outside the
            // picture is left alone.
            double u = (x + 0.5 - x0) / (x1 - x0), v = (y + 0.5 - y0) / (y1 - y0);
            if (u < 0 || v < 0 || u >= 1 || v >= 1) continue;
            int sx = p.x + std::min(p.w - 1, int(u * p.w)), sy = p.y + std::min(p.h - 1, int(v * p.h));
            blend(x, y, p.page->pixel(sx, sy), xf.c);
        }
}

// Stretches one white pixel over the rect, so the colour comes from the tint alone, and measuring
// works through drawPicture() as well. Scale, origin and page offset stay at PictureDef's
// defaults.
void Preview::drawRect(double rx, double ry, double rw, double rh, uint32_t argb, const Xf& xf) {
    Xf pic = xf;
    rt::PictureDef one;
    static const auto px = std::make_shared<rt::PixelBuffer>(1, 1, 0xFFFFFFFFu);  // one white pixel, never changed
    one.page = px;
    one.w = one.h = 1;
    pic.tx = xf.tx + xf.sx * rx;
    pic.ty = xf.ty + xf.sy * ry;
    pic.sx = xf.sx * rw;
    pic.sy = xf.sy * rh;
    pic.c[0] *= float((argb >> 16) & 255) / 255.f;
    pic.c[1] *= float((argb >> 8) & 255) / 255.f;
    pic.c[2] *= float(argb & 255) / 255.f;
    pic.c[3] *= float(argb >> 24) / 255.f;
    drawPicture(one, pic);
}

void Preview::drawText(const rt::Placement& p, const Xf& xf) {
    const rt::TextStyle& st = p.style;
    if (measuring_) {
        // Measures the declared text box, not the glyphs, so bounds don't depend on a font being
        // there. The colour is unused here.
        drawRect(0, 0, st.width, st.height, 0, xf);
        return;
    }
#ifdef ASSETC_HAVE_TTF
    if (!fontCache_) fontCache_ = new Fonts();
    Fonts& fonts = *static_cast<Fonts*>(fontCache_);
    // Text isn't stretched as a bitmap: the font is opened at the zoomed size, so size 12 at a
    // vertical scale of 2 opens at 24 pixels. The horizontal scale affects only the box used for
    // alignment.
    double zoom = std::fabs(xf.sy);
    int size = std::max(1, int(std::lround(st.size * zoom)));
    TTF_Font* font = fonts.get(size);
    if (font) {
        std::vector<std::string> lines;
        std::stringstream ss(p.text);
        std::string line;
        while (std::getline(ss, line, '\n')) lines.push_back(line);
        if (!st.multiline && lines.size() > 1) lines.resize(1);
        int outline = int(std::lround(st.outline * zoom));
        double lineH = TTF_FontLineSkip(font) + st.leading * zoom;
        double boxW = st.width * std::fabs(xf.sx);
        for (size_t li = 0; li < lines.size(); ++li) {
            if (lines[li].empty()) continue;
            auto renderLayer = [&](uint32_t rgb, int ol, double dx, double dy) {
                TTF_SetFontOutline(font, ol);
                SDL_Color col{Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255};
                SDL_Surface* s = TTF_RenderUTF8_Blended(font, lines[li].c_str(), col);
                if (!s) return;
                SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(s);
                if (!c) return;
                // An outline widens the surface by ol on both sides. Taking it off the width and
                // the position keeps the outline centred behind the fill drawn after it.
                int tw = c->w - 2 * ol;
                double ax = st.align == rt::TextAlign::Left     ? 0
                            : st.align == rt::TextAlign::Center ? (boxW - tw) / 2
                                                                : boxW - tw;
                double ox = xf.tx + ax + dx - ol, oy = xf.ty + li * lineH + dy - ol;
                for (int y = 0; y < c->h; ++y)
                    for (int x = 0; x < c->w; ++x) {
                        uint32_t v = static_cast<uint32_t*>(c->pixels)[y * (c->pitch / 4) + x];
                        blend(int(std::lround(ox)) + x, int(std::lround(oy)) + y, v, xf.c);
                    }
                SDL_FreeSurface(c);
            };
            if (outline > 0) renderLayer(st.outlineColor, outline, 0, 0);
            renderLayer(st.color, 0, 0, 0);
        }
        TTF_SetFontOutline(font, 0);
        return;
    }
#endif
    // Without a usable font, magenta lines mark the top and bottom of the text box.
    drawRect(0, 0, st.width, 1, 0xFFFF00FF, xf);
    drawRect(0, st.height - 1, st.width, 1, 0xFFFF00FF, xf);
}

// Picks the frame a nested clip shows. A placement with its own frame is pinned there, up to the
// last one, and no actions run. Otherwise the clip is played from frame 1 for as many steps as its
// age: present in parent frames 3 to 7, at frame 7 its age is 4, and a 3-frame clip without
// actions goes 2, 3, 1, 2.
int Preview::childFrame(const rt::ClipDef& parent, int frame, const rt::Placement& p, bool& visible) {
    const rt::ClipDef& child = lib_.clip(p.symbol);
    int n = static_cast<int>(child.frames.size());
    if (p.frame > 0) return std::min(p.frame, n);
    // Age of this instance: frames since it appeared.
    int age = 0;
    for (int f = frame - 1; f >= 1; --f) {
        bool found = false;
        for (auto& q : parent.frames[static_cast<size_t>(f - 1)].placements) found = found || q.id == p.id;
        // A gap in the id's presence ends the count, so an instance that comes back starts again
        // from frame 1.
        if (!found) break;
        ++age;
    }
    int cur = 1;
    bool playing = true;
    // Runs a frame's actions in order. A goto skips the rest and returns true, telling the loop
    // below to enter the target frame in turn.
    auto enter = [&](int f) {
        for (auto& a : child.frames[static_cast<size_t>(f - 1)].actions) {
            using A = rt::FrameAction::Kind;
            switch (a.kind) {
                case A::Stop:
                    playing = false;
                    break;
                case A::Play:
                    playing = true;
                    break;
                case A::Hide:
                case A::Remove:
                    visible = false;
                    break;
                case A::Show:
                    visible = true;
                    break;
                case A::GotoPlay:
                    cur = int(a.value);
                    playing = true;
                    return true;
                case A::GotoStop:
                    cur = int(a.value);
                    playing = false;
                    return true;
                default:
                    break;
            }
        }
        return false;
    };
    enter(1);
    for (int i = 0; i < age && playing; ++i) {
        cur = cur % n + 1;
        int guard = 0;
        // The guard ends gotos that lead to each other, after four entries in one step.
        while (enter(cur) && ++guard < 4) {
        }
    }
    return cur;
}

void Preview::draw(const std::string& symbol, int frame, const Xf& xf, int depth) {
    // Ends the recursion when clips contain each other.
    if (depth > 32) return;
    if (lib_.hasPicture(symbol)) {
        drawPicture(lib_.picture(symbol), xf);
        return;
    }
    const rt::ClipDef& c = lib_.clip(symbol);
    if (c.frames.empty()) return;
    frame = std::clamp(frame, 1, static_cast<int>(c.frames.size()));
    for (auto& p : c.frames[static_cast<size_t>(frame - 1)].placements) {
        if (!p.visible || p.alpha <= 0) continue;
        // Skipping a hidden instance skips everything nested in it, in bounds() as well as in
        // render().
        if (!p.name.empty() && std::find(hidden.begin(), hidden.end(), p.name) != hidden.end()) continue;
        Xf x = xf;
        // The parent's scale applies to the child's offset too: parent tx 10 and sx 2 with child x
        // 5 and scaleX 3 give tx 20 and sx 6.
        x.tx = xf.tx + xf.sx * p.x;
        x.ty = xf.ty + xf.sy * p.y;
        x.sx = xf.sx * p.scaleX;
        x.sy = xf.sy * p.scaleY;
        for (int k = 0; k < 4; ++k) x.c[k] = xf.c[k] * p.color[k];
        x.c[3] *= static_cast<float>(p.alpha);
        switch (p.kind) {
            case rt::Placement::Kind::Rect:
                drawRect(0, 0, p.w, p.h, p.argb, x);
                break;
            case rt::Placement::Kind::Text:
                drawText(p, x);
                break;
            case rt::Placement::Kind::Symbol:
                if (lib_.hasClip(p.symbol)) {
                    bool visible = true;
                    int f = childFrame(c, frame, p, visible);
                    // Hide or Remove met while simulating the child's timeline drops the whole
                    // instance.
                    if (visible) draw(p.symbol, f, x, depth + 1);
                } else if (lib_.hasPicture(p.symbol)) {
                    drawPicture(lib_.picture(p.symbol), x);
                }
                break;
        }
    }
}

// Walks with an identity transform, so the box is in stage units, ready to pass to render().
Preview::Box Preview::bounds(const std::string& symbol, int frame) {
    measuring_ = true;
    any_ = false;
    acc_ = {};
    draw(symbol, frame, Xf{}, 0);
    measuring_ = false;
    return acc_;
}

std::vector<uint32_t> Preview::render(const std::string& symbol, int frame, const Box& box, double zoom, uint32_t bg,
                                      int& outW, int& outH) {
    // An empty box still gives a 1 by 1 image.
    w_ = std::max(1, int(std::lround(box.w * zoom)));
    h_ = std::max(1, int(std::lround(box.h * zoom)));
    px_.assign(static_cast<size_t>(w_) * h_, bg);
    Xf xf;
    xf.sx = xf.sy = zoom;
    // Moves the box's corner to pixel 0,0: with box.x = -20 and zoom 2, tx is 40, and stage x -20
    // lands on column 0.
    xf.tx = -box.x * zoom;
    xf.ty = -box.y * zoom;
    draw(symbol, frame, xf, 0);
    outW = w_;
    outH = h_;
    return px_;
}

}  // namespace assetc
