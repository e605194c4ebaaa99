/*
 * Collects the library's symbol names once and shows them in a grid of 20 per page. A press picks
 * the neighbouring page, and showPage() throws the old cells away and builds new ones: a tile, the
 * symbol scaled to fit, and its name. The order of names_ decides which symbols a page holds.
 */
#include "app/ContactSheetRoot.h"

#include <algorithm>

#include "runtime/display/ClassRegistry.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/library/Library.h"

namespace urno {

namespace {
constexpr int kCols = 4, kRows = 5;
constexpr double kCellW = 160, kCellH = 176;
} // namespace

ContactSheetRoot::ContactSheetRoot() {
    name = "contactSheet";
    const rt::Library& lib = rt::Library::instance();
    for (auto& [n, d] : lib.clips()) names_.push_back(n);
    for (auto& [n, d] : lib.pictures()) names_.push_back(n);
    auto bg = std::make_shared<rt::Shape>(640, 960, 0xFF1B1B2A);
    bg->name = "bg";
    addChild(bg);
    rt::TextStyle st;
    st.size = 24;
    st.width = 640;
    st.height = 40;
    st.align = rt::TextAlign::Center;
    st.color = 0xFFE9A0;
    title_ = std::make_shared<rt::TextField>("", st);
    title_->name = "title";
    title_->y = 4;
    title_->mouseEnabled = false;
    addChild(title_);
    content_ = std::make_shared<rt::Sprite>();
    content_->name = "content";
    content_->y = 44;
    addChild(content_);
    addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event& e) {
        // Adding n before taking one off keeps the index from going negative: on page 0 of 3, (0 +
        // 3 - 1) % 3 gives 2.
        int n = pages();
        showPage(e.stageX >= 320 ? (page_ + 1) % n : (page_ + n - 1) % n);
    });
    showPage(0);
}

int ContactSheetRoot::pages() const {
    // Rounds up: 41 names give 60 / 20 = 3 pages. An empty library still has one page, so the
    // modulo in the press handler never divides by zero.
    return std::max(1, static_cast<int>((names_.size() + kCols * kRows - 1) / (kCols * kRows)));
}

void ContactSheetRoot::showPage(int page) {
    page_ = page;
    content_->removeChildren();
    title_->setText("ライブラリ " + std::to_string(page + 1) + " / " + std::to_string(pages()) + "  (" +
                    std::to_string(names_.size()) + ")");
    size_t first = static_cast<size_t>(page) * kCols * kRows;
    for (size_t i = first; i < std::min(names_.size(), first + kCols * kRows); ++i) {
        size_t k = i - first;
        double cx = static_cast<double>(k % kCols) * kCellW, cy = static_cast<double>(k / kCols) * kCellH;
        auto cell = std::make_shared<rt::Shape>(kCellW - 4, kCellH - 4, k % 2 ? 0xFF262638 : 0xFF2E2E44);
        cell->x = cx + 2;
        cell->y = cy + 2;
        content_->addChild(cell);
        std::shared_ptr<rt::DisplayObject> obj;
        try {
            obj = rt::createSymbol(names_[i]);
        } catch (const std::exception&) {
            // A symbol that cannot be created leaves its tile empty, without a label.
            continue;
        }
        auto holder = std::make_shared<rt::Sprite>();
        // Keeps the symbol's own press handlers out of play, so a tap on it still turns the page.
        holder->mouseEnabled = false;
        holder->mouseChildren = false;
        holder->addChild(obj);
        content_->addChild(holder);
        rt::Rect b = obj->getBounds(holder.get());
        // Shrinks but never enlarges: 296 x 100 in the 148 x 136 space gives min(1, 0.5, 1.36) =
        // 0.5.
        double fit = b.empty() ? 1 : std::min({1.0, (kCellW - 12) / b.width, (kCellH - 40) / b.height});
        holder->scaleX = holder->scaleY = fit;
        // Subtracting b.x * fit makes up for symbols whose origin is not at their top left corner.
        holder->x = cx + (kCellW - b.width * fit) / 2 - b.x * fit;
        holder->y = cy + 6 + (kCellH - 40 - b.height * fit) / 2 - b.y * fit;
        rt::TextStyle st;
        st.size = 14;
        st.width = kCellW - 8;
        st.height = 22;
        st.align = rt::TextAlign::Center;
        st.color = 0xDDE3FF;
        auto label = std::make_shared<rt::TextField>(names_[i], st);
        label->mouseEnabled = false;
        label->x = cx + 4;
        label->y = cy + kCellH - 28;
        content_->addChild(label);
    }
}

} // namespace urno
