// Text in the browser build: the desktop's layout (LineBreaker, the gutter,
// alignment, lines of the font's height plus leading) over the browser's own
// font engine. The page loads the bundled DotGothic16 as a FontFace before
// the game starts; a canvas 2D context measures runs (measureText) and draws
// them (fillText) white, and its alpha is the text's coverage, finished as on
// the desktop (outline under the text, straight alpha).
//
// Where there is no canvas (the scenario runner under node) the same layout
// runs on the font's own grid: half-width characters half the size wide,
// wide ones the full size; nothing is drawn.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>

#include "runtime/backend/text/Coverage.h"
#include "runtime/backend/text/FontTextRasterizer.h"
#include "runtime/backend/text/LineBreaker.h"

namespace rt {

namespace {

// clang-format off
EM_JS(int, urno_text_ready, (), {
    if (typeof document === 'undefined' && typeof OffscreenCanvas === 'undefined') return 0;
    if (!globalThis.urnoText) {
        var c = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(64, 64) : document.createElement('canvas');
        var ctx = c.getContext('2d', {willReadFrequently: true});
        globalThis.urnoText = {canvas: c, ctx: ctx, family: 'DotGothic16'};
    }
    return 1;
});

EM_JS(double, urno_text_width, (int px, const char* text), {
    var t = globalThis.urnoText;
    t.ctx.font = px + 'px ' + t.family;
    return t.ctx.measureText(UTF8ToString(text)).width;
});

// Ascent and height of the font at px, whole pixels (out: two ints). Each
// is rounded up on its own, as the desktop's font library does: a height
// made of a rounded ascent plus a rounded descent would be a pixel taller
// now and then, and lines would drift apart down a long text.
EM_JS(void, urno_text_metrics, (int px, int* out), {
    var t = globalThis.urnoText;
    t.ctx.font = px + 'px ' + t.family;
    var m = t.ctx.measureText('M');
    var a = m.fontBoundingBoxAscent, d = m.fontBoundingBoxDescent;
    if (!(a > 0)) { a = px * 0.88; d = px * 0.12; }
    HEAP32[out >> 2] = Math.ceil(a - 1e-6);
    HEAP32[(out >> 2) + 1] = Math.ceil(a + d - 1e-6);
});

EM_JS(void, urno_text_begin, (int w, int h), {
    var t = globalThis.urnoText;
    if (t.canvas.width < w || t.canvas.height < h) {
        t.canvas.width = Math.max(w, t.canvas.width);
        t.canvas.height = Math.max(h, t.canvas.height);
    }
    t.ctx.setTransform(1, 0, 0, 1, 0, 0);
    t.ctx.clearRect(0, 0, w, h);
});

EM_JS(void, urno_text_run, (int px, const char* text, int x, int baseline), {
    var t = globalThis.urnoText;
    t.ctx.font = px + 'px ' + t.family;
    t.ctx.fillStyle = '#fff';
    t.ctx.textBaseline = 'alphabetic';
    t.ctx.fillText(UTF8ToString(text), x, baseline);
});

// The alpha of the w x h corner into out (w * h bytes).
EM_JS(void, urno_text_end, (int w, int h, unsigned char* out), {
    var d = globalThis.urnoText.ctx.getImageData(0, 0, w, h).data;
    for (var i = 0, n = w * h; i < n; ++i) HEAPU8[out + i] = d[i * 4 + 3];
});
// clang-format on

constexpr const char* kFontFile = "DotGothic16-Regular.ttf";

} // namespace

struct FontTextRasterizer::Impl {
    bool canvas = false;
    std::string fontFile = kFontFile;
    std::unordered_map<std::string, double> widths; // (px, run) -> width: measureText is a call into JS
    std::unordered_map<int, std::pair<int, int>> metrics;
    bool desktopMetricsRead = false;

    void readDesktopMetrics() {
        desktopMetricsRead = true;
        std::FILE* f = std::fopen(URNO_ASSET_DIR "/font-metrics.txt", "r");
        if (!f) return;
        int px, ascent, height;
        while (std::fscanf(f, "%d %d %d", &px, &ascent, &height) == 3)
            if (px > 0 && ascent > 0 && height >= ascent) metrics[px] = {ascent, height};
        std::fclose(f);
    }

    int width(const std::u32string& text, size_t b, size_t e, int px) {
        if (b >= e) return 0;
        if (!canvas) {
            double w = 0;
            for (size_t i = b; i < e; ++i) w += LineBreaker::isWide(text[i]) ? px : px / 2.0;
            return static_cast<int>(std::lround(w));
        }
        std::string run = LineBreaker::encode(text, b, e);
        std::string key = std::to_string(px) + ':' + run;
        auto it = widths.find(key);
        if (it == widths.end()) {
            if (widths.size() > 20000) widths.clear();
            it = widths.emplace(key, urno_text_width(px, run.c_str())).first;
        }
        return static_cast<int>(std::lround(it->second));
    }

    // Ascent and line height at px: the desktop's own figures where the
    // build brought them (font-metrics.txt beside the library), so lines
    // stand where they stand on the desktop; else the browser's.
    std::pair<int, int> fontMetrics(int px) {
        if (!desktopMetricsRead) readDesktopMetrics();
        auto it = metrics.find(px);
        if (it != metrics.end()) return it->second;
        std::pair<int, int> m{static_cast<int>(std::ceil(px * 0.88)), px};
        if (canvas) {
            int ad[2] = {0, 0};
            urno_text_metrics(px, ad);
            m = {ad[0], ad[1]};
        }
        return metrics.emplace(px, m).first->second;
    }

    struct Placed {
        size_t begin, end;
        int x, y, width;
    };

    std::vector<Placed> place(const std::u32string& text, const TextStyle& style, double scale, int boxW, int px) {
        const int gutter = textPixels(kTextGutter, scale, 0);
        const int avail = boxW - 2 * gutter;
        auto lines = LineBreaker::breakLines(
            text, style.wordWrap, avail, [&](size_t b, size_t e) { return static_cast<double>(width(text, b, e, px)); });
        const int lineHeight = fontMetrics(px).second + textPixels(style.leading, scale, INT32_MIN);
        std::vector<Placed> out;
        int y = gutter;
        for (const auto& l : lines) {
            int w = width(text, l.begin, l.end, px);
            int x = gutter;
            if (style.align == TextAlign::Center) x = gutter + (avail - w) / 2;
            else if (style.align == TextAlign::Right) x = boxW - gutter - w;
            out.push_back({l.begin, l.end, x, y, w});
            y += lineHeight;
        }
        return out;
    }
};

FontTextRasterizer::FontTextRasterizer() : impl_(std::make_unique<Impl>()) { impl_->canvas = urno_text_ready() != 0; }

FontTextRasterizer::~FontTextRasterizer() = default;

const std::string& FontTextRasterizer::defaultFontFile() const { return impl_->fontFile; }

std::vector<FontTextRasterizer::LaidLine> FontTextRasterizer::layout(const std::string& utf8, const TextStyle& style,
                                                                     double pixelScale) {
    const int px = textPixels(style.size, pixelScale, 1);
    const int boxW = textPixels(style.width, pixelScale, 1);
    std::u32string text = LineBreaker::decode(utf8);
    std::vector<LaidLine> out;
    for (const auto& p : impl_->place(text, style, pixelScale, boxW, px))
        out.push_back({LineBreaker::encode(text, p.begin, p.end), p.x, p.y, p.width});
    return out;
}

double FontTextRasterizer::measure(const std::string& utf8, const TextStyle& style) {
    auto lines = layout(utf8, style, 1.0);
    return lines.empty() ? 0.0 : lines.front().width;
}

std::shared_ptr<PixelBuffer> FontTextRasterizer::render(const std::string& utf8, const TextStyle& style,
                                                        double pixelScale) {
    const int boxW = textPixels(style.width, pixelScale, 1);
    const int boxH = textPixels(style.height, pixelScale, 1);
    std::vector<uint8_t> fill(static_cast<size_t>(boxW) * static_cast<size_t>(boxH), 0);
    if (!utf8.empty() && impl_->canvas) {
        const int px = textPixels(style.size, pixelScale, 1);
        std::u32string text = LineBreaker::decode(utf8);
        const int ascent = impl_->fontMetrics(px).first;
        urno_text_begin(boxW, boxH);
        for (const auto& line : impl_->place(text, style, pixelScale, boxW, px))
            urno_text_run(px, LineBreaker::encode(text, line.begin, line.end).c_str(), line.x, line.y + ascent);
        urno_text_end(boxW, boxH, fill.data());
    }
    return composeTextCoverage(fill, boxW, boxH, style, pixelScale);
}

FontTextRasterizer& installFontTextRasterizer() {
    static std::unique_ptr<FontTextRasterizer> instance;
    if (!instance) instance = std::make_unique<FontTextRasterizer>();
    setTextRasterizer(instance.get());
    return *instance;
}

} // namespace rt
