#include "game/TextFit.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "runtime/text/TextRasterizer.h"

namespace urno {

namespace {

// The size each field was laid out at, found the first time a number is
// written into it. Keyed by the field; an entry whose field is gone is
// dropped (or taken over by a new field at the same address).
struct Laid {
    std::weak_ptr<rt::TextField> field;
    double size = 0;    // as laid out
    double fitted = 0;  // as last written
};
std::unordered_map<const rt::TextField*, Laid>& laidSizes() {
    static std::unordered_map<const rt::TextField*, Laid> m;
    return m;
}

Laid& laidFor(const std::shared_ptr<rt::TextField>& f) {
    auto& m = laidSizes();
    auto it = m.find(f.get());
    if (it != m.end() && it->second.field.lock() == f) return it->second;
    if (m.size() > 512) std::erase_if(m, [](const auto& e) { return e.second.field.expired(); });
    return m[f.get()] = {f, f->style().size, f->style().size};
}

}  // namespace

double sizeToFit(rt::TextRasterizer* r, const std::string& text, const rt::TextStyle& style) {
    if (!r || text.empty() || style.wordWrap || style.size <= 1) return style.size;
    // Room for the gutters and the outline on both sides; drawn at another
    // scale a glyph may come out up to half a pixel wider per em, so leave
    // that too.
    const double room = style.width - 2 * rt::kTextGutter - 2 * std::max(0, style.outline);
    rt::TextStyle s = style;
    auto fits = [&](double size) {
        s.size = size;
        return r->measure(text, s) * (1 + 0.6 / size) <= room;
    };
    if (fits(style.size)) return style.size;
    double size = std::floor(style.size * room / std::max(1.0, r->measure(text, s)));
    size = std::clamp(size, 1.0, std::floor(style.size));
    while (size > 1 && !fits(size)) size -= 1;
    return size;
}

void fitText(const std::shared_ptr<rt::TextField>& field, const std::string& text) {
    if (!field) return;
    Laid& laid = laidFor(field);
    // The balance is written every frame: measure only what changed.
    if (text == field->text() && field->style().size == laid.fitted) return;
    rt::TextStyle layoutStyle = field->style();
    layoutStyle.size = laid.size;
    laid.fitted = sizeToFit(field->rasterizer(), text, layoutStyle);
    field->mutableStyle().size = laid.fitted;
    field->setText(text);
}

}  // namespace urno
