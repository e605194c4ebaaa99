// Text in the browser build: the runtime's one layout (TextLayout) over the
// browser's own font engine. The page loads the bundled DotGothic16 as a FontFace before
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

#include "runtime/app/Runtime.h"
#include "runtime/text/LineBreaker.h"
#include "runtime/text/TextLayout.h"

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

class CanvasTextFonts : public TextFonts {
public:
    CanvasTextFonts() : canvas_(urno_text_ready() != 0) {}

    std::unique_ptr<TextRuns> set(const std::u32string& text, const TextStyle&, int px) override;
    const std::string& defaultFontFile() const override { return fontFile_; }

    bool canvas() const { return canvas_; }

    int width(const std::u32string& text, size_t b, size_t e, int px) {
        if (b >= e) return 0;
        if (!canvas_) {
            double w = 0;
            for (size_t i = b; i < e; ++i) w += LineBreaker::isWide(text[i]) ? px : px / 2.0;
            return static_cast<int>(std::lround(w));
        }
        std::string run = LineBreaker::encode(text, b, e);
        std::string key = std::to_string(px) + ':' + run;
        auto it = widths_.find(key);
        if (it == widths_.end()) {
            if (widths_.size() > 20000) widths_.clear();
            it = widths_.emplace(key, urno_text_width(px, run.c_str())).first;
        }
        return static_cast<int>(std::lround(it->second));
    }

    // Ascent and line height at px: the desktop's own figures where the
    // build brought them (font-metrics.txt beside the library), so lines
    // stand where they stand on the desktop; else the browser's.
    std::pair<int, int> fontMetrics(int px) {
        if (!desktopMetricsRead_) readDesktopMetrics();
        auto it = metrics_.find(px);
        if (it != metrics_.end()) return it->second;
        std::pair<int, int> m{static_cast<int>(std::ceil(px * 0.88)), px};
        if (canvas_) {
            int ad[2] = {0, 0};
            urno_text_metrics(px, ad);
            m = {ad[0], ad[1]};
        }
        return metrics_.emplace(px, m).first->second;
    }

private:
    void readDesktopMetrics() {
        desktopMetricsRead_ = true;
        std::FILE* f = std::fopen(URNO_ASSET_DIR "/font-metrics.txt", "r");
        if (!f) return;
        int px, ascent, height;
        while (std::fscanf(f, "%d %d %d", &px, &ascent, &height) == 3)
            if (px > 0 && ascent > 0 && height >= ascent) metrics_[px] = {ascent, height};
        std::fclose(f);
    }

    bool canvas_ = false;
    std::string fontFile_ = kFontFile;
    std::unordered_map<std::string, double> widths_;  // (px, run) -> width: measureText is a call into JS
    std::unordered_map<int, std::pair<int, int>> metrics_;
    bool desktopMetricsRead_ = false;
};

class CanvasRuns : public TextRuns {
public:
    CanvasRuns(CanvasTextFonts& fonts, const std::u32string& text, int px) : fonts_(fonts), text_(text), px_(px) {}

    int lineHeight() override { return fonts_.fontMetrics(px_).second; }
    int width(size_t b, size_t e) override { return fonts_.width(text_, b, e, px_); }

    void draw(const std::vector<Run>& lines, int boxW, int boxH, std::vector<uint8_t>& fill) override {
        if (!fonts_.canvas()) return;
        const int ascent = fonts_.fontMetrics(px_).first;
        urno_text_begin(boxW, boxH);
        for (const auto& line : lines)
            urno_text_run(px_, LineBreaker::encode(text_, line.begin, line.end).c_str(), line.x, line.y + ascent);
        urno_text_end(boxW, boxH, fill.data());
    }

private:
    CanvasTextFonts& fonts_;
    const std::u32string& text_;
    int px_;
};

std::unique_ptr<TextRuns> CanvasTextFonts::set(const std::u32string& text, const TextStyle&, int px) {
    return std::make_unique<CanvasRuns>(*this, text, px);
}

}  // namespace

TextLayout& installTextRasterizer(Runtime& runtime) {
    if (!runtime.text()) runtime.setText(std::make_shared<TextLayout>(std::make_unique<CanvasTextFonts>()));
    return *runtime.text();
}

}  // namespace rt
