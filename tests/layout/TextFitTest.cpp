// Texts drawn as the player sees them, with the game's own font, must lie
// inside their boxes: a box clips what runs past it, so a number that does
// not fit loses digits and a label loses letters. Three sweeps:
//  - every text the library places, with its own style, as laid out;
//  - the labels that sit on a board (a plate, a bubble, a ribbon, a
//    button) against the board, and the floor popup's values against
//    their labels and the coin;
//  - every text of every screen and popup with its numbers at the longest
//    values they can take (the largest prices and rates of the game's
//    tables, balances and totals up to the largest finite double, counts up
//    to the largest int).
// A text lies inside its box when its letters, drawn in a box grown on every
// side, stay inside the box. Checked at 1 and 1.5 device pixels
// per stage unit (the pixel size of the glyphs rounds differently).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/GameRegistry.h"
#include "core/GamePro.h"
#include "core/Main.h"
#include "core/MyUtil.h"
#include "core/PlayerSettings.h"
#include "game/AwayBanner.h"
#include "game/CharaField.h"
#include "game/Floor.h"
#include "game/FloorPop.h"
#include "game/GameScene.h"
#include "game/InfoBar.h"
#include "game/ResultPop.h"
#include "game/TextFit.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/TextField.h"
#include "runtime/library/Library.h"
#include "runtime/text/TextLayout.h"
#include "shop/DataScene.h"
#include "shop/ItemPop.h"
#include "shop/MainItemPop.h"
#include "shop/SettingsPop.h"
#include "shop/ShopScene.h"
#include "tests/common/GameTestEnv.h"

namespace {

using rt::TextAlign;
using rt::TextStyle;

constexpr double kScales[] = {1.0, 1.5};

// The ink of `text` drawn in `style`'s box, in stage units relative to the
// box, with the box grown so that nothing is clipped. `clear` is false when
// the ink reaches the grown box's own edge (then it was cut even there).
struct Extent {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false, clear = true;
};

Extent drawnExtent(rt::TextLayout& fonts, const std::string& text, const TextStyle& style, double scale) {
    Extent e;
    if (text.empty()) return e;
    // Grow by the text's own width and height, enough for anything that
    // runs past. Wrapped text keeps its width (it would wrap differently).
    double lineW = 0;
    auto lines = fonts.layout(text, style, scale);
    for (auto& l : lines) lineW = std::max(lineW, l.width / scale);
    const double growX = style.wordWrap ? 0 : lineW + 8;
    const double growY = (static_cast<double>(lines.size()) + 1) * (style.size * 1.5 + style.leading) + 8;
    // The letters themselves: an outline may brush the box's edge (it is
    // drawn from the letters outwards), the letters may not.
    TextStyle big = style;
    big.outline = 0;
    double shiftX = 0;
    switch (style.align) {
        case TextAlign::Left:
            big.width += growX;
            break;
        case TextAlign::Right:
            big.width += growX, shiftX = growX;
            break;
        case TextAlign::Center:
            big.width += 2 * growX, shiftX = growX;
            break;
    }
    big.height += growY;
    auto px = fonts.render(text, big, scale);
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    for (int y = 0; y < px->height(); ++y)
        for (int x = 0; x < px->width(); ++x)
            if ((px->pixel(x, y) >> 24) >= 48) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (maxX < 0) return e;
    e.any = true;
    e.clear = minX > 0 && minY > 0 && maxX < px->width() - 1 && maxY < px->height() - 1;
    // Wrapped text keeps its box's width: ink at its sides was cut.
    if (style.wordWrap) e.clear = e.clear && maxX < std::lround(style.width * scale) - 1;
    e.minX = minX / scale - shiftX;
    e.maxX = (maxX + 1) / scale - shiftX;
    e.minY = minY / scale;
    e.maxY = (maxY + 1) / scale;
    return e;
}

// "" when the text lies inside its box at every scale, else what runs out.
std::string outside(rt::TextLayout& fonts, const std::string& text, const TextStyle& style) {
    std::ostringstream why;
    for (double scale : kScales) {
        Extent e = drawnExtent(fonts, text, style, scale);
        if (!e.any) continue;
        const double tol = 0.5 / scale;  // one pixel's rounding
        if (!e.clear || e.minX < -tol || e.minY < -tol || e.maxX > style.width + tol || e.maxY > style.height + tol) {
            why << "at " << scale << " px/unit the ink spans x " << e.minX << ".." << e.maxX << ", y " << e.minY << ".."
                << e.maxY << " of a " << style.width << " x " << style.height << " box (size " << style.size << ")";
            return why.str();
        }
    }
    return "";
}

TEST(TextFitTest, EveryLibraryTextLiesInsideItsBox) {
    rt::Runtime runtime;
    rt::TextLayout& fonts = rt::installTextRasterizer(runtime);
    rt::Library& lib = runtime.library();
    lib.load(std::string(URNO_BINARY_DIR) + "/assets");
    std::set<std::tuple<std::string, double, double, double, int, int, bool>> seen;
    std::vector<std::string> failures;
    size_t checked = 0;
    for (const auto& [clip, def] : lib.clips())
        for (size_t f = 0; f < def.frames.size(); ++f)
            for (const auto& p : def.frames[f].placements) {
                if (p.kind != rt::Placement::Kind::Text || p.text.empty()) continue;
                const auto& s = p.style;
                if (!seen.insert({p.text, s.size, s.width, s.height, static_cast<int>(s.align), s.outline, s.wordWrap})
                         .second)
                    continue;
                ++checked;
                std::string why = outside(fonts, p.text, s);
                if (!why.empty())
                    failures.push_back(clip + " frame " + std::to_string(f + 1) + " " + p.name + " \"" + p.text +
                                       "\": " + why);
            }
    EXPECT_GT(checked, 100u);
    for (auto& f : failures) ADD_FAILURE() << f;
}

// Labels on their boards: the letters stay on the board clear of its rim,
// and where the board is a button or a ribbon, in its middle. Values keep
// off their labels and off the pictures beside them, at their longest.
struct Ink {
    rt::Rect r;
    bool any = false;
};
// The letters of the text field `path` of `clip`, in the clip's space, with
// `text` in place of its own when given (drawn at the size fitText gives it,
// measured with the field's own rasterizer).
Ink inkOf(rt::TextLayout& fonts, rt::MovieClip& clip, const std::string& path, const std::string& text = "") {
    auto t = std::dynamic_pointer_cast<rt::TextField>(clip.getChildByName(path));
    if (!t) return {};
    TextStyle s = t->style();
    const std::string& shown = text.empty() ? t->text() : text;
    s.size = urno::sizeToFit(t->rasterizer(), shown, s);
    Extent e = drawnExtent(fonts, shown, s, 1.0);
    if (!e.any) return {};
    return {{t->x + e.minX * t->scaleX, t->y + e.minY * t->scaleY, (e.maxX - e.minX) * t->scaleX,
             (e.maxY - e.minY) * t->scaleY},
            true};
}
rt::Rect boundsOf(rt::MovieClip& clip, const std::string& name) {
    auto o = clip.getChildByName(name);
    return o ? o->getBounds(&clip) : rt::Rect{};
}
bool inside(const rt::Rect& in, const rt::Rect& out, double rim) {
    return in.x >= out.x + rim && in.y >= out.y + rim && in.x + in.width <= out.x + out.width - rim &&
           in.y + in.height <= out.y + out.height - rim;
}
bool apart(const rt::Rect& a, const rt::Rect& b) {
    return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
}
std::string str(const rt::Rect& r) {
    std::ostringstream o;
    o << r.x << ".." << r.x + r.width << " x " << r.y << ".." << r.y + r.height;
    return o.str();
}

TEST(TextFitTest, LabelsStayOnTheirBoards) {
    rt::Runtime runtime;
    rt::TextLayout& fonts = rt::installTextRasterizer(runtime);
    runtime.library().load(std::string(URNO_BINARY_DIR) + "/assets");
    // clip, frame, text, board, centred (vertically, within 3 units)
    const struct {
        const char* clip;
        int frame;
        const char* text;
        const char* board;
        bool centred;
    } onBoards[] = {
        {"FeverYokokuBoard", 1, "label", "plate", false}, {"FeverYokokuBoard", 1, "_in", "plate", false},
        {"LimitIn", 1, "label", "plate", false},          {"TutoPointer1", 1, "msg", "bubble", true},
        {"TutoPointer2", 1, "msg", "bubble", true},       {"ShopMain", 1, "ribbon_label", "ribbon", true},
        {"OpSkipBtn", 1, "label", "box", true},
    };
    for (const auto& c : onBoards) {
        auto mc = std::make_shared<rt::MovieClip>(runtime.symbols(), c.clip);
        mc->gotoAndStop(c.frame);
        Ink k = inkOf(fonts, *mc, c.text);
        if (std::string(c.text) == "_in") {  // the board's time, one level down
            auto in = std::dynamic_pointer_cast<rt::MovieClip>(mc->getChildByName("_in"));
            ASSERT_TRUE(in);
            k = inkOf(fonts, *in, "time_text");
            k.r.x += in->x, k.r.y += in->y;
        }
        ASSERT_TRUE(k.any) << c.clip << "." << c.text;
        rt::Rect b = boundsOf(*mc, c.board);
        EXPECT_TRUE(inside(k.r, b, 2)) << c.clip << "." << c.text << ": letters " << str(k.r) << " on " << c.board
                                       << " " << str(b);
        if (c.centred) {
            EXPECT_NEAR(k.r.y + k.r.height / 2, b.y + b.height / 2, 3)
                << c.clip << "." << c.text << ": letters " << str(k.r) << " on " << c.board << " " << str(b);
        }
    }

    // The floor popup at the end of the game: the longest count, rate and
    // price keep off their labels and the coin.
    auto pop = std::make_shared<rt::MovieClip>(runtime.symbols(), "FloorPop");
    const std::string rate = urno::MyUtil::mpsText(std::nextafter(1e21, 0.0));
    const std::string price = urno::MyUtil::moneyText(std::nextafter(1e21, 0.0));
    const std::string count = urno::MyUtil::koText(INT_MAX);
    const struct {
        const char* value;
        std::string text;
        const char* other;
    } offLabels[] = {
        {"lv_text", count, "lv_label"},
        {"seisan_text", rate, "seisan_label"},
        {"price_text", price, "price_label"},
        {"price_text", price, "coin"},
    };
    for (const auto& c : offLabels) {
        Ink v = inkOf(fonts, *pop, c.value, c.text);
        ASSERT_TRUE(v.any) << c.value;
        Ink l = inkOf(fonts, *pop, c.other);
        rt::Rect other = l.any ? l.r : boundsOf(*pop, c.other);
        EXPECT_TRUE(apart(v.r, other)) << c.value << " \"" << c.text << "\" " << str(v.r) << " runs into " << c.other
                                       << " " << str(other);
    }
}

// ---------------------------------------------------------------- screens ----

// The longest texts the number formats make: amounts just below 1e21 are
// written in full (27 digits grouped); from 1e21 on they take the shorter
// exponent form, up to the largest finite double.
const double kLongestFixed = std::nextafter(1e21, 0.0);
const double kLargest = std::numeric_limits<double>::max();

class ScreenTextTest : public ::testing::Test, protected urnotest::GameTestEnv {
protected:
    void SetUp() override {
        rt::installTextRasterizer(runtime);
        dir = urnotest::freshDir("textfit");
        resetWorld();
        runtime.library().load(std::string(URNO_BINARY_DIR) + "/assets");
        urno::registerGame(runtime.classes());
    }
    void TearDown() override { cleanUp(); }

    // The end of the game: every floor open with all items, every main
    // item, the largest statistics.
    void launchAtTheEnd() {
        launchGame(640, 1136, std::make_unique<urno::GameRegistry>());
        auto& m = *main;
        m.gameStartFlg = 1;
        m.tutoFlg = 5;
        m.opPlayFlg = 1;
        m.bossModeFlg = 1;
        m.lastFeverTime = clock->wallMs();
        for (size_t f = 0; f < 14; ++f) {
            m.floorOpenFlgArray[f] = 1;
            m.souchiNumArray[f] = 99999;
            for (auto& b : m.floorItemBuyFlgArray[f]) b = 1;
        }
        for (auto& b : m.mainItemBuyFlgArray) b = 1;
        m.tapCount = INT_MAX;
        m.feverTimeNum = INT_MAX;
        setAmounts(kLongestFixed);
    }
    void setAmounts(double v) {
        auto& m = *main;
        m.money = m.totalMakeMoney = m.moneyMax = m.tapMakeMoney = m.feverTotalMoney = m.feverMoneyMax = v;
        m.mps = v;
        for (auto& r : m.floorMpsArray) r = v;
    }
    template <class S>
    S& waitFor(std::shared_ptr<urno::Scene>& slot) {
        for (int i = 0; i < 40 && (!slot || !std::dynamic_pointer_cast<S>(slot) ||
                                   std::dynamic_pointer_cast<S>(slot)->gameFlg == 0 || main->culcFlg != 3);
             ++i)
            frames(1);
        auto s = std::dynamic_pointer_cast<S>(slot);
        EXPECT_TRUE(s && s->gameFlg == 1);
        return *s;
    }

    // Every text field below `root`, shown or not, checked as it stands.
    void expectInside(const rt::DisplayObjectPtr& root, const std::string& where) {
        if (auto t = std::dynamic_pointer_cast<rt::TextField>(root)) {
            std::string why = outside(*runtime.text(), t->text(), t->style());
            if (!why.empty()) ADD_FAILURE() << where << "." << t->name << " \"" << t->text() << "\": " << why;
            return;
        }
        if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(root))
            for (auto& k : c->children()) expectInside(k, where + "." + (root->name.empty() ? "?" : root->name));
    }
};

}  // namespace
namespace urno {
// Names the notation in the tests' names.
void PrintTo(Notation n, std::ostream* os) {
    *os << PlayerSettings::notationName(n);
}
}  // namespace urno
namespace {

// Under each notation the player may choose (the settings popup). 万進
// writes its longest texts just below 10^72, with the two longest units.
class NotationTextTest : public ScreenTextTest, public ::testing::WithParamInterface<urno::Notation> {
protected:
    void TearDown() override {
        urno::PlayerSettings{}.apply(runtime.audio());
        ScreenTextTest::TearDown();
    }
    std::vector<double> longest() const {
        std::vector<double> v{kLongestFixed, kLargest};
        if (GetParam() == urno::Notation::Man) v.push_back(9.999999999999999e71);
        return v;
    }
};
INSTANTIATE_TEST_SUITE_P(EachNotation, NotationTextTest,
                         ::testing::Values(urno::Notation::Commas, urno::Notation::Man, urno::Notation::Exponent),
                         [](const auto& info) { return std::string(urno::PlayerSettings::notationName(info.param)); });

TEST_P(NotationTextTest, EveryNumberFieldAtItsLongestValueLiesInsideItsBox) {
    launchAtTheEnd();
    // The game read the settings at its start; the notation under test now.
    urno::MyUtil::setNotation(GetParam());
    // The game screen: info bar, rows, floor popup, result popup, the
    // payout on the pot field.
    main->toGame();
    auto& g = waitFor<urno::GameScene>(main->gameScene);
    for (double v : longest()) {
        setAmounts(v);
        g.reloadMps();
        g.reloadMoney();
        for (auto& row : g.floorArray) row->reloadInfo();
        expectInside(g.self(), "game");
        g.chara_field->dispFeverMoney("+" + urno::MyUtil::goldDigits(v));
        expectInside(g.chara_field, "field");
    }
    // Floor 14 with as many devices as still cost less than 1e21 (the
    // longest price) and the longest rate per device.
    main->souchiNumArray[13] = 87;
    ASSERT_LT(urno::GamePro::getSouchiPrice(13, 87), 1e21);
    ASSERT_GT(urno::GamePro::getSouchiPrice(13, 87), 1e20);
    main->floorMpsArray[13] = kLongestFixed * 87;
    g.openFloorPop(13);
    expectInside(g.floor_pop, "floor_pop");
    g.closeFloorPop();
    if (auto rp = std::dynamic_pointer_cast<urno::ResultPop>(g.result_pop)) {
        rp->_open({99999, 99999, 99999, 99999}, {1, 3, 5, 10}, kLongestFixed, kLongestFixed, 1);
        expectInside(g.result_pop, "result_pop");
        rp->_open({9999, 9999, 9999, 9999}, {1, 3, 5, 10}, kLargest, kLargest, 1);
        expectInside(g.result_pop, "result_pop");
        for (double v : longest()) {
            rp->_open({99999, 99999, 99999, 99999}, {1, 3, 5, 10}, v, v, 1);
            expectInside(g.result_pop, "result_pop");
        }
        rp->_close();
    }

    // The shop: every item's popup, locked, buyable and bought, and the
    // main items.
    main->toShop();
    auto& s = waitFor<urno::ShopScene>(main->shopScene);
    setAmounts(kLongestFixed);
    s.reloadMps();
    s.reloadMoney();
    expectInside(s.self(), "shop");
    for (int32_t f = 0; f < 14; ++f)
        for (int32_t i = 0; i < 3; ++i)
            for (auto [unlock, bought] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}}) {
                s.openItemPop(f, i, unlock, bought);
                expectInside(s.item_pop, "item_pop(" + std::to_string(f) + "," + std::to_string(i) + ")");
                s.closeItemPop();
            }
    for (int32_t k = 0; k < 4; ++k)
        for (auto [unlock, bought] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}}) {
            s.openMainItemPop(k, unlock, bought);
            expectInside(s.mainItem_pop, "mainItem_pop(" + std::to_string(k) + ")");
            s.closeMainItemPop();
        }

    // The data screen at every level (each has its own title), with the
    // statistics at both longest forms.
    for (int32_t lv = 0; lv < 14; ++lv) {
        for (size_t f = 0; f < 14; ++f) main->floorOpenFlgArray[f] = static_cast<int32_t>(f) <= lv ? 1 : 0;
        main->toData();
        auto& d = waitFor<urno::DataScene>(main->dataScene);
        for (double v : longest()) {
            setAmounts(v);
            d.reloadMps();
            d.reloadMoney();
            frames(1);
            d.reloadMoney();
            expectInside(d.self(), "data(Lv" + std::to_string(lv) + ")");
        }
    }
    // The settings popup with its labels as the code writes them, every
    // switch on and off.
    {
        auto& d = waitFor<urno::DataScene>(main->dataScene);
        d.openSettingsPop();
        expectInside(d.settings_pop->self(), "settings_pop");
        for (const char* b : {"flashes_btn", "fever_btn", "offline_btn", "music_down_btn"}) d.settings_pop->choose(b);
        expectInside(d.settings_pop->self(), "settings_pop");
        urno::MyUtil::setNotation(GetParam());
        d.closeSettingsPop();
    }

    // The "while you were away" banner after the longest absence and the
    // largest payments, as it shows on the game screen.
    main->toGame();
    waitFor<urno::GameScene>(main->gameScene);
    for (double v : longest()) {
        urno::AwayBanner::notify(*main, 9.9e14, v);
        frames(1);
        auto banner = std::dynamic_pointer_cast<urno::AwayBanner>(main->getChildByName("awayBanner"));
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->stat, 1);
        expectInside(banner, "awayBanner");
    }
}

}  // namespace
