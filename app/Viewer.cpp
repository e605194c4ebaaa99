/*
 * Renders library symbols to pictures in memory, using the runtime's own stage. Both public
 * functions empty the stage, put their objects on it, draw it with the software renderer, then
 * empty it again and reset its position and scale. Whatever stood on the stage before is gone
 * afterwards, and a screen size set for the drawing stays in force.
 */
#include "app/Viewer.h"

#include <algorithm>
#include <cmath>

#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/ClassRegistry.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"
#include "runtime/library/Library.h"
#include "runtime/render/SoftwareRenderer.h"

namespace urno {

namespace {

// The renderer and its target end with this function, so the pixels are copied into a buffer the
// caller can keep.
std::shared_ptr<rt::PixelBuffer> draw(rt::Stage& stage, uint32_t background) {
    rt::RenderList list;
    stage.renderTo(list);
    list.clearColor = background;
    rt::SoftwareRenderer r(stage.screenWidth(), stage.screenHeight());
    r.draw(list);
    const rt::PixelBuffer& t = r.target();
    std::vector<uint32_t> px(t.data(), t.data() + static_cast<size_t>(t.width()) * t.height());
    return std::make_shared<rt::PixelBuffer>(t.width(), t.height(), std::move(px));
}

// A frame past the end shows the last one: frame 50 of a 12-frame clip stops at 12. A symbol that
// is not a MovieClip ignores the frame.
std::shared_ptr<rt::DisplayObject> instance(const rt::Symbols& symbols, const std::string& symbol, int frame) {
    auto obj = rt::createSymbol(symbols, symbol);
    if (auto* mc = dynamic_cast<rt::MovieClip*>(obj.get())) mc->gotoAndStop(std::min(frame, mc->totalFrames()));
    return obj;
}

// Covers such as a loading screen would hide the layout under them.
void hideNamed(rt::DisplayObject& o, const std::vector<std::string>& names) {
    // Matches children at any depth, but not the object first passed in, so the viewed symbol
    // cannot hide itself.
    if (!o.isContainer()) return;
    for (auto& c : static_cast<rt::DisplayObjectContainer&>(o).children()) {
        if (std::find(names.begin(), names.end(), c->name) != names.end()) c->visible = false;
        hideNamed(*c, names);
    }
}

}  // namespace

std::shared_ptr<rt::PixelBuffer> renderSymbol(rt::Runtime& runtime, const std::string& symbol, int frame, int screenW,
                                              int screenH, const std::vector<std::string>& hide) {
    rt::Stage& stage = runtime.application().stage();
    stage.removeChildren();
    auto obj = instance(runtime.symbols(), symbol, frame);
    hideNamed(*obj, hide);
    if (screenW > 0 && screenH > 0) {
        stage.setScreen(screenW, screenH);
        stage.addChild(obj);
    } else {
        // Crop: move the symbol so its bounds start at the origin of a
        // screen exactly its size, drawn one pixel per stage unit.
        stage.addChild(obj);
        rt::Rect b = obj->getBounds(nullptr);
        // Rounded up so a fractional edge is not cut off (10.2 becomes 11), and at least 1 so a
        // symbol with empty bounds still gets a screen.
        int w = std::max(1, static_cast<int>(std::ceil(b.width)));
        int h = std::max(1, static_cast<int>(std::ceil(b.height)));
        // Bounds that start at -20 move the symbol right by 20.
        obj->x -= b.x;
        obj->y -= b.y;
        // A screen of w x h shows the 640 x 960 stage scaled; undo that.
        stage.setScreen(w, h);
        double s = stage.scale();
        // With scale 0.5 and offset 10, the stage gets scale 2 and position -20. A point at 30
        // then lands on -20 + 60 = 40, and the screen makes that 40 * 0.5 + 10 = 30 again.
        stage.scaleX = stage.scaleY = 1 / s;
        stage.x = -stage.offsetX() / s;
        stage.y = -stage.offsetY() / s;
    }
    auto img = draw(stage, 0xFF202028);
    stage.removeChildren();
    stage.x = stage.y = 0;
    stage.scaleX = stage.scaleY = 1;
    return img;
}

std::shared_ptr<rt::PixelBuffer> renderContactSheet(rt::Runtime& runtime) {
    const rt::Library& lib = runtime.library();
    std::vector<std::string> names;
    for (auto& [n, d] : lib.pictures()) names.push_back(n);
    for (auto& [n, d] : lib.clips()) names.push_back(n);
    constexpr int kCols = 10, kCell = 128, kLabel = 22;
    // Division rounded up: 23 names give 32 / 10 = 3 rows. An empty library still gets one row, so
    // the picture has a height.
    int rows = std::max(1, static_cast<int>((names.size() + kCols - 1) / kCols));
    int w = kCols * kCell, h = rows * (kCell + kLabel);
    rt::Stage& stage = runtime.application().stage();
    stage.removeChildren();
    auto sheet = std::make_shared<rt::Sprite>();
    for (size_t i = 0; i < names.size(); ++i) {
        // Name 23 falls in column 3 of row 2, at x = 384 and y = 300.
        double cx = static_cast<double>(i % kCols) * kCell, cy = static_cast<double>(i / kCols) * (kCell + kLabel);
        auto bg =
            std::make_shared<rt::Shape>(kCell - 2, kCell + kLabel - 2, (i + i / kCols) % 2 ? 0xFF2A2A36 : 0xFF32323F);
        bg->x = cx + 1;
        bg->y = cy + 1;
        sheet->addChild(bg);
        std::shared_ptr<rt::DisplayObject> obj;
        // The background is already in place, so a symbol that cannot be created leaves a blank,
        // unlabelled cell and the others still draw.
        try {
            obj = instance(runtime.symbols(), names[i], 1);
        } catch (const std::exception&) {
            continue;
        }
        auto holder = std::make_shared<rt::Sprite>();
        holder->addChild(obj);
        sheet->addChild(holder);
        // Measured in the holder's coordinates before the holder is scaled, so the numbers below
        // are unscaled.
        rt::Rect b = obj->getBounds(holder.get());
        // Shrinks to leave a margin of at least 4 but never enlarges: 240 x 60 gives min(1, 0.5,
        // 2) = 0.5. Empty bounds skip the division.
        double fit = b.empty() ? 1 : std::min({1.0, (kCell - 8) / b.width, (kCell - 8) / b.height});
        holder->scaleX = holder->scaleY = fit;
        // Centres the scaled bounds and cancels their own offset. A width of 240 starting at -120,
        // at 0.5, puts the holder at cx + 4 + 60.
        holder->x = cx + (kCell - b.width * fit) / 2 - b.x * fit;
        holder->y = cy + (kCell - b.height * fit) / 2 - b.y * fit;
        rt::TextStyle st;
        st.size = 12;
        st.width = kCell - 4;
        st.height = kLabel;
        st.align = rt::TextAlign::Center;
        st.color = 0xE8E8F0;
        auto label = std::make_shared<rt::TextField>(names[i], st, runtime.symbols().text());
        label->x = cx + 2;
        label->y = cy + kCell;
        sheet->addChild(label);
    }
    stage.setScreen(w, h);
    // Read only after setScreen, as in renderSymbol, so that one sheet unit becomes one pixel.
    double s = stage.scale();
    stage.scaleX = stage.scaleY = 1 / s;
    stage.x = -stage.offsetX() / s;
    stage.y = -stage.offsetY() / s;
    stage.addChild(sheet);
    auto img = draw(stage, 0xFF18181F);
    stage.removeChildren();
    stage.x = stage.y = 0;
    stage.scaleX = stage.scaleY = 1;
    return img;
}

}  // namespace urno
