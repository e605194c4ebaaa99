/*
 * Lays out and draws an HTML page with litehtml. The constructor measures the page with gumbo,
 * swaps an oversized one for a page with just its title, and lets litehtml parse the result,
 * calling back into Impl for fonts, the title and image addresses. The caller may then hand in
 * pictures with setImage(); layout() places everything and collects the links, and draw() paints
 * into a new pixel buffer through a Canvas that litehtml passes along as its drawing handle.
 * Layout works in page pixels, and the scale comes in when Canvas paints.
 */
#include "runtime/web/HtmlPage.h"

#include <gumbo.h>
#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_set>

#include "runtime/net/Url.h"
#include "runtime/text/TextRasterizer.h"

namespace rt {

namespace {

// Our own defaults for elements: what a page can rely on without styles.
const char* kMasterCss = R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset,
h1, h2, h3, h4, h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre,
header, footer, nav, section, article, main, aside, figure, figcaption { display: block; }
li { display: list-item; }
head, script, style, title, meta, link, noscript, template, base { display: none; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
tr { display: table-row; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
td, th { display: table-cell; padding: 1px; }
th { font-weight: bold; text-align: center; }
img { display: inline-block; }
body { margin: 8px; }
h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: .83em 0; font-weight: bold; }
h4, p, blockquote, ul, ol, dl { margin: 1em 0; }
h5 { font-size: .83em; margin: 1.5em 0; font-weight: bold; }
h6 { font-size: .75em; margin: 1.67em 0; font-weight: bold; }
ul, ol { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
b, strong { font-weight: bold; }
i, em, cite, var { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: .83em; }
big { font-size: 1.17em; }
center { text-align: center; }
hr { border: 1px inset; margin: .5em auto; }
pre { white-space: pre; }
a { color: #0000ee; text-decoration: underline; }
br { display: block; }
)css";

// The first call loads the stylesheet and later pages share it. Being static, the context outlives
// the documents built on it in normal use.
litehtml::context& sharedContext() {
    static litehtml::context ctx;  // read only once loaded: the master stylesheet litehtml wants once
    static bool loaded = [] {
        ctx.load_master_stylesheet(kMasterCss);
        return true;
    }();
    (void)loaded;
    return ctx;
}

// What litehtml's font handle points to. size is in page pixels and already clamped by
// create_font(); decoration holds litehtml's bit flags, tested in draw_text().
struct Font {
    int size;
    bool bold;
    unsigned decoration;
};

// Packs to 0xAARRGGBB with colours not multiplied by alpha, the form blend() expects: opaque red
// is 0xFFFF0000.
uint32_t argbOf(const litehtml::web_color& c) {
    return (uint32_t(c.alpha) << 24) | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
}

// Where the page is drawn: a pixel buffer, a scale and a clip stack.
struct Canvas {
    PixelBuffer* buf = nullptr;
    // Buffer pixels per page pixel. Rectangles given to Canvas, clips included, are in page
    // pixels.
    double scale = 1;
    std::vector<Rect> clips;

    // Intersects r with the buffer's area and every clip on the stack. Sizes never go below zero:
    // a clip from 600, 100 wide, on a 640 wide page leaves 40, and rectangles that do not meet
    // leave 0, which the callers test for.
    Rect clipped(Rect r) const {
        Rect c{0, 0, buf->width() / scale, buf->height() / scale};
        for (auto& k : clips) {
            double x0 = std::max(c.x, k.x), y0 = std::max(c.y, k.y);
            double x1 = std::min(c.x + c.width, k.x + k.width), y1 = std::min(c.y + c.height, k.y + k.height);
            c = {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
        }
        double x0 = std::max(c.x, r.x), y0 = std::max(c.y, r.y);
        double x1 = std::min(c.x + c.width, r.x + r.width), y1 = std::min(c.y + c.height, r.y + r.height);
        return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
    }

    // Source-over for colours not multiplied by alpha. Black at alpha 128 on opaque white: oa =
    // 128 + 255 * 127 / 255 = 255, and each channel becomes 255 * 127 / 255 = 127.
    static void blend(uint32_t& dst, uint32_t src) {
        uint32_t sa = src >> 24;
        if (sa == 0) return;
        if (sa == 255) {
            dst = src;
            return;
        }
        uint32_t da = dst >> 24;
        uint32_t oa = sa + da * (255 - sa) / 255;
        if (oa == 0) return;
        auto ch = [&](int shift) {
            uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
            return ((s * sa + d * da * (255 - sa) / 255) / oa) & 0xFF;
        };
        dst = (oa << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
    }

    // Edges are rounded outward, so a thin line survives a small scale: y 10, height 1 at scale
    // 0.25 spans 2.5 to 2.75 and paints row 2.
    void fill(Rect r, uint32_t argb) {
        Rect c = clipped(r);
        if (c.width <= 0 || c.height <= 0 || (argb >> 24) == 0) return;
        int x0 = int(std::floor(c.x * scale)), y0 = int(std::floor(c.y * scale));
        int x1 = std::min(buf->width(), int(std::ceil((c.x + c.width) * scale)));
        int y1 = std::min(buf->height(), int(std::ceil((c.y + c.height) * scale)));
        uint32_t* px = buf->mutableData();
        for (int y = std::max(0, y0); y < y1; ++y)
            for (int x = std::max(0, x0); x < x1; ++x) blend(px[size_t(y) * buf->width() + x], argb);
    }

    // Nearest-neighbour, like the game's pixel art; `tint` multiplies RGB.
    void blit(const PixelBuffer& src, Rect dest, uint32_t tint = 0xFFFFFFFF) {
        Rect c = clipped(dest);
        // dest is tested besides the clipped area because its size is a divisor below.
        if (c.width <= 0 || c.height <= 0 || dest.width <= 0 || dest.height <= 0) return;
        int x0 = std::max(0, int(std::floor(c.x * scale))), y0 = std::max(0, int(std::floor(c.y * scale)));
        int x1 = std::min(buf->width(), int(std::ceil((c.x + c.width) * scale)));
        int y1 = std::min(buf->height(), int(std::ceil((c.y + c.height) * scale)));
        uint32_t* px = buf->mutableData();
        // Source pixels per buffer pixel, taken from the whole of dest and not its clipped part,
        // so clipping hides some of the picture without shifting or stretching the rest.
        double fx = src.width() / (dest.width * scale), fy = src.height() / (dest.height * scale);
        bool tinted = tint != 0xFFFFFFFF;
        for (int y = y0; y < y1; ++y) {
            // Samples at the pixel's centre: 2 source pixels over 4 give 0.25, 0.75, 1.25, 1.75,
            // so 0, 0, 1, 1. The clamp is for edge pixels whose centre falls just outside dest
            // after the outward rounding.
            int sy = std::clamp(int((y + 0.5 - dest.y * scale) * fy), 0, src.height() - 1);
            for (int x = x0; x < x1; ++x) {
                int sx = std::clamp(int((x + 0.5 - dest.x * scale) * fx), 0, src.width() - 1);
                uint32_t s = src.pixel(sx, sy);
                if (tinted) {
                    // The tint's alpha scales the picture's own: 0x80FFFFFF keeps the colours and
                    // turns an opaque pixel into alpha 128. draw_text() fades its glyphs this way.
                    uint32_t a = ((s >> 24) * (tint >> 24)) / 255;
                    auto m = [&](int sh) { return (((s >> sh) & 0xFF) * ((tint >> sh) & 0xFF) / 255) << sh; };
                    s = (a << 24) | m(16) | m(8) | m(0);
                }
                blend(px[size_t(y) * buf->width() + x], s);
            }
        }
    }
};

// litehtml walks the element tree recursively, and gumbo frees its own
// tree the same way: a page nested deeper than any banner needs would run
// the stack out, and a page of very many boxes would take too long. Both are
// measured on the tree as the parser really builds it (stray end tags
// ignored, "<div/>" left open, missing ends implied), before litehtml sees
// it. Such pages keep their title and show nothing.
constexpr int kMaxDepth = 200;
// Both limits are inclusive: a page of exactly 20000 boxes and depth 200 is still shown.
constexpr size_t kMaxBoxes = 20000;

// gumbo's allocations for the measuring parse: all freed at once at the
// end, so its recursive tree destruction never runs.
struct ParseArena {
    // Each block gumbo has been given and has not yet returned.
    std::unordered_set<void*> live;
    ~ParseArena() {
        for (void* p : live) std::free(p);
    }
    static void* allocate(void* self, size_t n) {
        // malloc(0) may return null, which would look like running out of memory, so one byte is
        // asked for instead.
        void* p = std::malloc(n ? n : 1);
        if (!p) throw std::bad_alloc();
        static_cast<ParseArena*>(self)->live.insert(p);
        return p;
    }
    static void deallocate(void* self, void* p) {
        // Taking the block out of the set first is what keeps the destructor from freeing it a
        // second time.
        if (p && static_cast<ParseArena*>(self)->live.erase(p)) std::free(p);
    }
};

// The boxes litehtml makes of a text: one per word, per blank run and per
// wide character (see split_text).
size_t boxesOfText(const char* t) {
    size_t n = 1;
    bool blank = false;
    for (const char* p = t; p && *p; ++p) {
        auto c = static_cast<unsigned char>(*p);
        bool b = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (b && !blank) n += 2;
        blank = b;
        if (c >= 0xE0) ++n;
    }
    return n;
}

}  // namespace

// Returns the deepest level, with the root as 1, and the number of boxes. "<p>hi</p>" becomes
// html, head, body, p and a text: depth 4, boxes 5. When gumbo gives no output the result is a
// default PageTreeSize.
PageTreeSize measurePageTree(const std::string& html) {
    // Must outlive the tree, whose nodes all lie in its blocks.
    ParseArena arena;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParseArena::allocate;
    options.deallocator = &ParseArena::deallocate;
    options.userdata = &arena;
    options.max_errors = 0;  // their texts are not needed
    GumboOutput* out = gumbo_parse_with_options(&options, html.data(), html.size());
    PageTreeSize size;
    if (!out) return size;
    // A list on the heap in place of recursion, so that measuring a very deep page does not itself
    // use up the call stack. The visiting order does not matter for a maximum and a sum.
    std::vector<std::pair<const GumboNode*, int>> todo{{out->root, 1}};
    while (!todo.empty()) {
        auto [node, depth] = todo.back();
        todo.pop_back();
        size.depth = std::max(size.depth, depth);
        // Template nodes keep their children in the same union member as elements do. Other kinds,
        // such as comments, count for depth but add no box.
        if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            ++size.boxes;
            const GumboVector& kids = node->v.element.children;
            for (unsigned i = 0; i < kids.length; ++i)
                todo.emplace_back(static_cast<const GumboNode*>(kids.data[i]), depth + 1);
        } else if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
                   node->type == GUMBO_NODE_CDATA) {
            size.boxes += boxesOfText(node->v.text.text);
        }
    }
    return size;  // the arena frees the tree
}

namespace {

bool tooLarge(const std::string& html) {
    PageTreeSize s = measurePageTree(html);
    return s.depth > kMaxDepth || s.boxes > kMaxBoxes;
}

// Cuts the title out by plain text search, since the page is not to be given to litehtml. It finds
// a <title> without attributes, in either case; without a closing tag the title is empty.
std::string titleOnly(const std::string& html) {
    // Lower-casing byte by byte keeps the length, so positions found here hold in html as well.
    std::string lower = html;
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    size_t a = lower.find("<title>"), b = a == std::string::npos ? a : lower.find("</title>", a);
    // 7 is the length of "<title>": in "<TITLE>Shop</TITLE>" a is 0 and b is 11, so 4 characters
    // from 7 give "Shop".
    std::string title = b == std::string::npos ? "" : html.substr(a + 7, b - a - 7);
    std::string safe;
    // A '<' could open or close an element in the page built below. '&' stays, so the parser still
    // decodes entities.
    for (char ch : title) safe += ch == '<' ? ' ' : ch;
    return "<html><head><title>" + safe + "</title></head><body></body></html>";
}

}  // namespace

// The container litehtml calls for everything it cannot do itself, and the page's whole state. The
// document holds a plain pointer to it, so it must outlive the document.
struct HtmlPage::Impl final : public litehtml::document_container {
    TextRasterizer* rasterizer = nullptr;  // null: measured on a grid, not drawn
    // What relative addresses resolve against: the page's own address until set_base_url() changes
    // it.
    std::string base;
    std::string title;
    // Web addresses in the order first met, each once.
    std::vector<std::string> imageOrder;
    // Keyed by resolved address. A null picture means the page names it but setImage() has not
    // supplied it.
    std::map<std::string, std::shared_ptr<PixelBuffer>> images;
    // litehtml keeps the raw Font pointers as handles; holding each Font separately keeps them
    // valid while the vector grows.
    std::vector<std::unique_ptr<Font>> fonts;
    litehtml::document::ptr doc;
    // The viewport in page pixels, as reported to litehtml.
    int width = 0, height = 0;
    std::vector<Link> links;
    // False until the first layout() and again after setImage(); draw() then lays the page out
    // first.
    bool laidOut = false;

    // The width is a wide default for measuring, which draw_text() replaces with the run's own.
    // The height is 1.3 times the size, rounded up: 16 gives 21.
    TextStyle styleOf(const Font& f) const {
        TextStyle s;
        s.size = f.size;
        s.width = 4096;
        s.height = std::ceil(f.size * 1.3);
        return s;
    }

    // ---- litehtml::document_container ----
    litehtml::uint_ptr create_font(const char*, int size, int weight, litehtml::font_style, unsigned int decoration,
                                   litehtml::font_metrics* fm) override {
        // A stylesheet can ask for any size. The bounds keep the metrics below positive and the
        // glyph pictures limited.
        size = std::clamp(size, 1, 200);
        // Weights from 600 up count as bold, so 700 does and 500 does not.
        fonts.push_back(std::make_unique<Font>(Font{size, weight >= 600, decoration}));
        if (fm) {
            // Metrics come from the size alone, not from the real font: 16 gives ascent 16,
            // descent 4, height 20 and x-height 8. Layout is therefore the same with or without a
            // rasterizer as far as line heights go.
            fm->ascent = size;
            fm->descent = std::max(1, size / 4);
            fm->height = fm->ascent + fm->descent;
            fm->x_height = std::max(1, size / 2);
            fm->draw_spaces = true;
        }
        return reinterpret_cast<litehtml::uint_ptr>(fonts.back().get());
    }
    // Nothing to free here: fonts owns each Font until the page goes.
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const char* text, litehtml::uint_ptr hFont) override {
        auto* f = reinterpret_cast<Font*>(hFont);
        if (!f || !text || !*text) return 0;
        if (TextRasterizer* r = rasterizer) return int(std::ceil(r->measure(text, styleOf(*f))));
        // No rasterizer (headless tests): a full-width cell per character,
        // half of one for ASCII.
        double w = 0;
        // Counts lead bytes and skips the continuation bytes of UTF-8. At size 16, "a" followed by
        // one kana is 8 + 16 = 24.
        for (const char* p = text; *p; ++p) {
            auto c = static_cast<unsigned char>(*p);
            if (c < 0x80)
                w += f->size * 0.5;
            else if ((c & 0xC0) == 0xC0)
                w += f->size;
        }
        return int(std::ceil(w));
    }
    // Draws the glyphs through the rasterizer when there is one, then the lines. Without a
    // rasterizer, or when it returns no picture, underline and strike-through are still drawn.
    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr hFont, litehtml::web_color color,
                   const litehtml::position& pos) override {
        auto* c = reinterpret_cast<Canvas*>(hdc);
        auto* f = reinterpret_cast<Font*>(hFont);
        if (!c || !f || !text || !*text) return;
        if (TextRasterizer* r = rasterizer) {
            TextStyle s = styleOf(*f);
            // Slightly wider than the box litehtml measured, which leaves room for rounding.
            s.width = std::max(1, pos.width + 2);
            // Colour without alpha; the alpha goes into the blit's tint below, so it is applied
            // once.
            s.color = argbOf(color) & 0xFFFFFF;
            // Rendered at the canvas scale, so the blit does not have to enlarge a small picture.
            auto pixels = r->render(text, s, c->scale);
            if (pixels && pixels->width() > 0)
                c->blit(*pixels, {double(pos.x), double(pos.y), s.width, s.height},
                        0xFFFFFF | (uint32_t(color.alpha) << 24));
        }
        // One pixel below the ascent that create_font() reported. The thickness is a twelfth of
        // the size and at least 1: size 24 gives 2.
        if (f->decoration & litehtml::font_decoration_underline)
            c->fill({double(pos.x), double(pos.y + f->size + 1), double(pos.width), std::max(1.0, f->size / 12.0)},
                    argbOf(color));
        if (f->decoration & litehtml::font_decoration_linethrough)
            c->fill({double(pos.x), double(pos.y + f->size * 0.6), double(pos.width), std::max(1.0, f->size / 12.0)},
                    argbOf(color));
    }
    // 96 pixels and 72 points to the inch, cut to a whole number: 12 pt is 16 px, 10 pt is 13 px.
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "DotGothic16"; }
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
        auto* c = reinterpret_cast<Canvas*>(hdc);
        if (!c) return;
        const auto& p = marker.pos;
        // A centred square of half the box's smaller side, never under 2: an 8 by 8 box gets a 4
        // by 4 square, 2 in from each edge.
        double s = std::max(2, std::min(p.width, p.height) / 2);
        c->fill({p.x + (p.width - s) / 2, p.y + (p.height - s) / 2, s, s}, argbOf(marker.color));
    }
    // Fetches nothing. It notes the address for imageUrls(), and the caller brings the picture
    // through setImage().
    void load_image(const char* src, const char* baseurl, bool) override {
        if (!src || !*src) return;
        std::string url = resolveUrl(baseurl && *baseurl ? baseurl : base, src);
        if (!isWebUrl(url)) return;  // data:, file: and the like are not fetched
        // emplace() succeeds just the first time for an address, which keeps imageOrder free of
        // repeats and leaves a picture already there untouched.
        if (images.emplace(url, nullptr).second) imageOrder.push_back(url);
    }
    // Reports 0 by 0 until the picture is there, so its arrival changes the layout; that is why
    // setImage() clears laidOut.
    void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override {
        sz.width = sz.height = 0;
        if (!src) return;
        // Has to resolve exactly as load_image() does, or the key would not match.
        auto it = images.find(resolveUrl(baseurl && *baseurl ? baseurl : base, src));
        if (it != images.end() && it->second) {
            sz.width = it->second->width();
            sz.height = it->second->height();
        }
    }
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
        auto* c = reinterpret_cast<Canvas*>(hdc);
        if (!c) return;
        const auto& b = bg.clip_box;
        // Keeps tiles that start before the box or run past its end inside it. Popped at the end
        // of this method, so no return may come in between.
        c->clips.push_back({double(b.x), double(b.y), double(b.width), double(b.height)});
        c->fill({double(b.x), double(b.y), double(b.width), double(b.height)}, argbOf(bg.color));
        if (!bg.image.empty()) {
            auto it = images.find(resolveUrl(bg.baseurl.empty() ? base : bg.baseurl, bg.image));
            // A tile size of zero would divide by zero below and never advance the loops.
            if (it != images.end() && it->second && bg.image_size.width > 0 && bg.image_size.height > 0) {
                double w = bg.image_size.width, h = bg.image_size.height;
                bool rx = bg.repeat == litehtml::background_repeat_repeat ||
                          bg.repeat == litehtml::background_repeat_repeat_x;
                bool ry = bg.repeat == litehtml::background_repeat_repeat ||
                          bg.repeat == litehtml::background_repeat_repeat_y;
                double sx = bg.position_x, sy = bg.position_y;
                // Moves the start by whole tiles to at or just before the box's edge, in either
                // direction: with the box at 0 and tiles of 20, a start of 30 moves by ceil(1.5) *
                // 20 to -10, and -50 moves to -10 as well.
                if (rx) sx -= std::ceil((sx - b.x) / w) * w;
                if (ry) sy -= std::ceil((sy - b.y) / h) * h;
                // Limits the work for tiny pictures: a 1 by 1 picture repeated both ways over 640
                // by 960 would take 614400 blits. Past the limit the background colour shows.
                int tiles = 0;
                for (double y = sy; y < b.y + b.height && tiles < 4096; y += h) {
                    for (double x = sx; x < b.x + b.width && tiles < 4096; x += w, ++tiles) {
                        c->blit(*it->second, {x, y, w, h});
                        // Without horizontal repeat a row holds one tile, at its given position
                        // even when that lies outside the box.
                        if (!rx) break;
                    }
                    if (!ry) break;
                }
            }
        }
        c->clips.pop_back();
    }
    // Each visible side is one solid bar inside the border box, whatever its style, so dashed and
    // inset borders look solid too. The bars overlap at the corners, where left and right are
    // painted last.
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& bd, const litehtml::position& p, bool) override {
        auto* c = reinterpret_cast<Canvas*>(hdc);
        if (!c) return;
        auto shown = [](const litehtml::border& s) {
            return s.width > 0 && s.style != litehtml::border_style_none && s.style != litehtml::border_style_hidden;
        };
        double x = p.x, y = p.y, w = p.width, h = p.height;
        if (shown(bd.top)) c->fill({x, y, w, double(bd.top.width)}, argbOf(bd.top.color));
        if (shown(bd.bottom))
            c->fill({x, y + h - bd.bottom.width, w, double(bd.bottom.width)}, argbOf(bd.bottom.color));
        if (shown(bd.left)) c->fill({x, y, double(bd.left.width), h}, argbOf(bd.left.color));
        if (shown(bd.right)) c->fill({x + w - bd.right.width, y, double(bd.right.width), h}, argbOf(bd.right.color));
    }
    // Trims the blanks that markup leaves around a title. A null or wholly blank caption gives an
    // empty title.
    void set_caption(const char* caption) override {
        std::string t = caption ? caption : "";
        size_t a = t.find_first_not_of(" \t\r\n"), b = t.find_last_not_of(" \t\r\n");
        title = a == std::string::npos ? "" : t.substr(a, b - a + 1);
    }
    void set_base_url(const char* url) override {
        if (url && *url) {
            // Resolved against the present base, so a relative <base> works. One that does not
            // lead to a web address is ignored and the old base stays.
            std::string resolved = resolveUrl(base, url);
            if (isWebUrl(resolved)) base = resolved;
        }
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
    void set_cursor(const char*) override {}
    void transform_text(std::string& text, litehtml::text_transform tt) override {
        for (auto& ch : text) {
            auto c = static_cast<unsigned char>(ch);
            // Bytes from 0x80 up are parts of longer UTF-8 characters, and changing one alone
            // would break the character. Other transforms, such as capitalize, leave the text as
            // it is.
            if (c >= 0x80) continue;
            if (tt == litehtml::text_transform_uppercase) ch = static_cast<char>(std::toupper(c));
            if (tt == litehtml::text_transform_lowercase) ch = static_cast<char>(std::tolower(c));
        }
    }
    void import_css(std::string&, const std::string&, std::string&) override {}  // no outside style sheets
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    void get_client_rect(litehtml::position& client) const override { client = {0, 0, width, height}; }
    std::shared_ptr<litehtml::element> create_element(const char*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        // Null tells litehtml to use its own element for the tag.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& m) const override {
        m.type = litehtml::media_type_screen;
        // Media queries are answered from the viewport, so layout() stores the new size before it
        // asks litehtml to evaluate them again.
        m.width = width;
        m.height = height;
        m.device_width = width;
        m.device_height = height;
        m.color = 8;
        m.monochrome = 0;
        m.color_index = 256;
        m.resolution = 96;
    }
    void get_language(std::string& language, std::string& culture) const override {
        language = "ja";
        culture = "ja-JP";
    }
    // Japanese has no spaces: every wide character may start a new line.
    void split_text(const char* text, const std::function<void(const char*)>& on_word,
                    const std::function<void(const char*)>& on_space) override {
        std::string word;
        auto flush = [&] {
            if (!word.empty()) on_word(word.c_str());
            word.clear();
        };
        for (const char* p = text; *p;) {
            auto c = static_cast<unsigned char>(*p);
            // Length of the UTF-8 character from its first byte: 0xxxxxxx is 1, 110xxxxx 2,
            // 1110xxxx 3, 11110xxx 4. A kana starting with 0xE3 has 0xE3 >> 4 = 14, so 3. A stray
            // continuation byte is taken alone.
            size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
            // strnlen stops at the terminator, so a character cut short at the end is not read
            // past. At least one byte is always taken, which keeps the loop moving.
            std::string ch(p, strnlen(p, n));
            p += ch.size();
            if (ch == " " || ch == "\t" || ch == "\n" || ch == "\r") {
                flush();
                on_space(ch.c_str());
            } else if (n >= 3) {
                // The word gathered so far goes out first, to keep the order: "ab", a kana, then
                // "c" arrive as three words.
                flush();
                on_word(ch.c_str());
            } else {
                // Two-byte characters, such as accented Latin letters, stay within their word like
                // ASCII.
                word += ch;
            }
        }
        flush();
    }

    // Walks the laid-out tree depth first and records a rectangle in page pixels for each link
    // that has an area. It needs the placements of a finished render. The recursion is bounded
    // because pages nested too deep were replaced in the constructor.
    void collectLinks(const litehtml::element::ptr& el) {
        if (!el) return;
        const char* tag = el->get_tagName();
        if (tag && std::string(tag) == "a") {
            if (const char* href = el->get_attr("href")) {
                litehtml::position p = el->get_placement();
                if (p.width > 0 && p.height > 0)
                    links.push_back(
                        {resolveUrl(base, href), {double(p.x), double(p.y), double(p.width), double(p.height)}});
                else if (el->get_children_count() > 0) {
                    // An inline link's own box may be empty; take its children's.
                    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
                    // The smallest rectangle around all direct children with a size: children from
                    // 10 to 30 and 30 to 50 give x 10, width 40. A link broken over two lines thus
                    // gets one box covering both.
                    for (size_t i = 0; i < el->get_children_count(); ++i) {
                        litehtml::position q = el->get_child(int(i))->get_placement();
                        if (q.width <= 0 || q.height <= 0) continue;
                        x0 = std::min(x0, double(q.x));
                        y0 = std::min(y0, double(q.y));
                        x1 = std::max(x1, double(q.right()));
                        y1 = std::max(y1, double(q.bottom()));
                    }
                    // If no child had a size, the start values remain, x1 is below x0, and no link
                    // is recorded.
                    if (x1 > x0 && y1 > y0) links.push_back({resolveUrl(base, href), {x0, y0, x1 - x0, y1 - y0}});
                }
            }
            // Nothing inside an anchor is searched for further links.
            return;
        }
        for (size_t i = 0; i < el->get_children_count(); ++i) collectLinks(el->get_child(int(i)));
    }
};

HtmlPage::HtmlPage(const std::string& html, const std::string& baseUrl, TextRasterizer* text)
    : impl_(std::make_unique<Impl>()) {
    impl_->rasterizer = text;
    impl_->base = baseUrl;
    // A viewport to start with: parsing may already ask for it, and draw() uses it when layout()
    // was never called.
    impl_->width = 640;
    impl_->height = 960;
    // The conditional makes a temporary string in either case, and binding it to the reference
    // keeps it alive to the end of the constructor.
    const std::string& source = tooLarge(html) ? titleOnly(html) : html;
    // Calls back into Impl while it parses, so the rasterizer, base and size have to be set before
    // this.
    impl_->doc = litehtml::document::createFromUTF8(source.c_str(), impl_.get(), &sharedContext());
}

HtmlPage::~HtmlPage() {
    if (impl_) impl_->doc.reset();  // the document calls back into the container while it goes
}

const std::string& HtmlPage::title() const {
    return impl_->title;
}
const std::vector<std::string>& HtmlPage::imageUrls() const {
    return impl_->imageOrder;
}

// url must be written as imageUrls() lists it; an address the page does not name is not added. A
// null picture leaves the place empty.
void HtmlPage::setImage(const std::string& url, std::shared_ptr<PixelBuffer> picture) {
    auto it = impl_->images.find(url);
    if (it != impl_->images.end()) it->second = std::move(picture);
    impl_->laidOut = false;
}

// Order matters: the size is stored first, media_changed() picks the styles for it, render()
// places the boxes, and then the links can be read off. Sizes below 1 become 1.
void HtmlPage::layout(int width, int height) {
    impl_->width = std::max(1, width);
    impl_->height = std::max(1, height);
    // Rebuilt from nothing, or every layout would add the same links again.
    impl_->links.clear();
    if (!impl_->doc) return;
    impl_->doc->media_changed();
    impl_->doc->render(impl_->width);
    impl_->collectLinks(impl_->doc->root());
    impl_->laidOut = true;
}

// Returns a new buffer each time, starting as opaque white. The scale is held between 0.25 and 4:
// a 640 by 960 page at 2 gives 1280 by 1920.
std::shared_ptr<PixelBuffer> HtmlPage::draw(double scale) {
    if (!impl_->laidOut) layout(impl_->width, impl_->height);
    scale = std::clamp(scale, 0.25, 4.0);
    int w = std::max(1, int(std::ceil(impl_->width * scale))), h = std::max(1, int(std::ceil(impl_->height * scale)));
    auto buf = std::make_shared<PixelBuffer>(w, h, 0xFFFFFFFF);
    Canvas canvas;
    canvas.buf = buf.get();
    canvas.scale = scale;
    if (impl_->doc) {
        litehtml::position clip(0, 0, impl_->width, impl_->height);
        // The canvas's address is the handle each drawing callback receives; it lives on this
        // stack frame, so it is good just for this call. The clip is in page pixels, like the
        // layout.
        impl_->doc->draw(reinterpret_cast<litehtml::uint_ptr>(&canvas), 0, 0, &clip);
    }
    return buf;
}

// Filled by layout(), so empty before it, and replaced by the next one. The rectangles are not
// scaled: a caller that drew at 2 has to halve its own coordinates to compare.
const std::vector<HtmlPage::Link>& HtmlPage::links() const {
    return impl_->links;
}

}  // namespace rt
