/*
 * Builds the load-error dialog in code, as clip definitions made of rectangles and texts, and
 * assembles them into a small tree of movie clips. The helpers at the top append placements to a
 * frame; the definition functions use them to lay out pages and keep each result in a static;
 * create() hangs clips with those definitions under one outer clip. The children are given names,
 * as is the button, so that code outside can find them. No handler is attached to the button here,
 * and nothing here moves from the notice to the confirmation or reveals the restart page.
 */
#include "store/MfoAlertDialog.h"

#include "runtime/display/Event.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Symbols.h"
#include "runtime/library/SymbolDef.h"

namespace {

using rt::Placement;

// An 8-bit RPG message window: a white frame, a black rim and a deep blue pane.
constexpr double kPanelX = 40, kPanelY = 250, kPanelW = 560, kPanelH = 460;
// Centred in the panel: 150 + 340 / 2 = 320, the same as 40 + 560 / 2. The bottom edge is 590 + 76
// = 666, which leaves 44 above the panel's bottom at 710.
constexpr double kBtnX = 150, kBtnY = 590, kBtnW = 340, kBtnH = 76;

// `argb` carries its alpha in the top byte, so a plain 0xFFFFFF would give a fully transparent
// rectangle; opaque colours need the leading 0xFF.
Placement rect(int id, double x, double y, double w, double h, uint32_t argb, const char* name = "") {
    Placement p;
    p.id = id;
    p.kind = Placement::Kind::Rect;
    p.name = name;
    p.x = x;
    p.y = y;
    p.w = w;
    p.h = h;
    p.argb = argb;
    return p;
}

// Unlike rect(), the colour has no alpha byte, and `w` and `h` go into the style as the size of
// the text box, not into the placement's own w and h.
Placement text(int id, double x, double y, double w, double h, const char* s, double size, uint32_t color,
               rt::TextAlign align = rt::TextAlign::Center, const char* name = "") {
    Placement p;
    p.id = id;
    p.kind = Placement::Kind::Text;
    p.name = name;
    p.x = x;
    p.y = y;
    p.text = s;
    p.style.size = size;
    p.style.color = color;
    p.style.align = align;
    p.style.multiline = true;
    p.style.width = w;
    p.style.height = h;
    p.style.leading = 8;
    p.style.outline = 2;
    p.style.outlineColor = 0x000000;
    p.mouseEnabled = false;  // taps go to the button beneath a label
    return p;
}

// The dimmed stage and the window, shared by every page.
void window(rt::FrameDef& f, uint32_t paneColor) {
    f.placements.push_back(
        rect(1, -640, -960, 640 * 3, 960 * 3, 0xB0000000));  // covers stage space outside 640 x 960 too
    // From here each rectangle lies inside the one before it, so the order matters: a larger one
    // pushed later would cover the smaller. From the outside in this gives 6 units of black, 6 of
    // white, 4 of black, then the pane of 540 x 440 at (50, 260).
    f.placements.push_back(rect(2, kPanelX - 6, kPanelY - 6, kPanelW + 12, kPanelH + 12, 0xFF000000));
    f.placements.push_back(rect(3, kPanelX, kPanelY, kPanelW, kPanelH, 0xFFFFFFFF));
    f.placements.push_back(rect(4, kPanelX + 6, kPanelY + 6, kPanelW - 12, kPanelH - 12, 0xFF000000));
    f.placements.push_back(rect(5, kPanelX + 10, kPanelY + 10, kPanelW - 20, kPanelH - 20, paneColor));
}

// Uses the fixed ids 20 to 23, as window() uses 1 to 5, so a frame can take one of each without
// repeating an id; page texts are numbered from 10.
void button(rt::FrameDef& f, const char* label, uint32_t color) {
    f.placements.push_back(rect(20, kBtnX - 4, kBtnY - 4, kBtnW + 8, kBtnH + 8, 0xFFFFFFFF));
    f.placements.push_back(rect(21, kBtnX, kBtnY, kBtnW, kBtnH, color, "init_btn"));
    f.placements.push_back(rect(22, kBtnX, kBtnY + kBtnH - 8, kBtnW, 8, 0x60000000));  // shade along the bottom
    f.placements.back().name = "";
    f.placements.push_back(text(23, kBtnX, kBtnY + 20, kBtnW, 40, label, 30, 0xFFFFFF));
}

// The definition is built on the first call and then lives until the program ends, which matters
// because setTimeline() is handed its address.
const rt::ClipDef& dialogDef() {
    static const rt::ClipDef def = [] {
        rt::ClipDef d;
        // Sized before the references below are taken; growing the vector later would leave
        // `notice` and `confirm` dangling.
        d.frames.resize(2);
        // Frame 1: the notice.
        rt::FrameDef& notice = d.frames[0];
        window(notice, 0xFF18206A);
        notice.placements.push_back(
            text(10, kPanelX, kPanelY + 34, kPanelW, 44, "！ セーブデータエラー ！", 34, 0xFFE040));
        // The box runs from y 360 to 580 and so ends just above the button's white border, which
        // starts at 586. A longer text needs the button moved too.
        notice.placements.push_back(text(11, kPanelX + 40, kPanelY + 110, kPanelW - 80, 220,
                                         "セーブデータを読み込めませんでした。\n"
                                         "このままでは、ゲームの進み具合を\n"
                                         "保存することができません。\n"
                                         "データを初期化すると、\n"
                                         "また保存できるようになります。",
                                         24, 0xFFFFFF, rt::TextAlign::Left));
        button(notice, "データを初期化する", 0xFF2E7D32);
        // Holds the clip on the notice; without the stop it would play on into the confirmation by
        // itself.
        notice.actions.push_back({rt::FrameAction::Kind::Stop, 0});
        notice.label = "notice";
        // Frame 2: the confirmation.
        rt::FrameDef& confirm = d.frames[1];
        window(confirm, 0xFF5A1020);
        confirm.placements.push_back(
            text(12, kPanelX, kPanelY + 34, kPanelW, 44, "本当に初期化しますか？", 34, 0xFFE040));
        confirm.placements.push_back(text(13, kPanelX + 40, kPanelY + 110, kPanelW - 80, 220,
                                          "これまでのデータはすべて消え、\n"
                                          "元に戻すことはできません。\n"
                                          "よろしければ、もう一度\n"
                                          "ボタンを押してください。",
                                          24, 0xFFFFFF, rt::TextAlign::Left));
        button(confirm, "はい、初期化する", 0xFFC62828);
        confirm.actions.push_back({rt::FrameAction::Kind::Stop, 0});
        confirm.label = "confirm";
        return d;
    }();
    return def;
}

const rt::ClipDef& restartDef() {
    static const rt::ClipDef def = [] {
        rt::ClipDef d;
        d.frames.resize(1);
        rt::FrameDef& f = d.frames[0];
        window(f, 0xFF18206A);
        f.placements.push_back(text(10, kPanelX, kPanelY + 34, kPanelW, 44, "初期化が完了しました", 34, 0xFFE040));
        // This page has no button, so its text box may reach down to y 640, into the space the
        // button takes on the other pages.
        f.placements.push_back(text(11, kPanelX + 40, kPanelY + 130, kPanelW - 80, 260,
                                    "お手数ですが、アプリを\n"
                                    "いったん終了してから\n"
                                    "もう一度起動してください。\n"
                                    "\n"
                                    "新しい冒険が始まります！",
                                    26, 0xFFFFFF, rt::TextAlign::Left));
        f.actions.push_back({rt::FrameAction::Kind::Stop, 0});
        return d;
    }();
    return def;
}

// A single empty frame: the outer clip draws nothing itself and gets its content as children in
// create().
const rt::ClipDef& outerDef() {
    static const rt::ClipDef def = [] {
        rt::ClipDef d;
        d.frames.resize(1);
        d.frames[0].actions.push_back({rt::FrameAction::Kind::Stop, 0});
        return d;
    }();
    return def;
}

}  // namespace

std::shared_ptr<rt::MovieClip> MfoAlertDialog::create(const rt::Symbols& symbols) {
    auto outer = std::make_shared<rt::MovieClip>(symbols);
    outer->setTimeline(&outerDef(), "MFO_ALERT_DIALOG");
    outer->name = "alertDialog";

    // The artwork's background alignment guide: it hides itself and leaves
    // its parent as soon as it is displayed.
    auto guide = std::make_shared<rt::MovieClip>();
    guide->name = "bg_guide";
    // The listener is stored in the guide, so capturing a shared pointer would make the guide own
    // itself and never be freed. The locked `self` also keeps the clip alive until the handler
    // returns, even when removeChild() drops the parent's reference.
    guide->addEventListener(rt::Event::ADDED_TO_STAGE, [g = std::weak_ptr<rt::MovieClip>(guide)](rt::Event&) {
        auto self = g.lock();
        if (!self) return;
        self->visible = false;
        if (self->parent()) self->parent()->removeChild(self.get());
    });
    outer->addChild(guide);

    auto dialog = std::make_shared<rt::MovieClip>(symbols);
    dialog->setTimeline(&dialogDef(), "MFO_ALERT_DIALOG_dialog");
    dialog->name = "dialog";
    outer->addChild(dialog);

    auto restart = std::make_shared<rt::MovieClip>(symbols);
    restart->setTimeline(&restartDef(), "MFO_ALERT_DIALOG_restart");
    restart->name = "restart_dialog";
    // Starts hidden because it has a full window of its own: added after `dialog`, it would lie
    // over the notice and dim the stage a second time.
    restart->visible = false;
    outer->addChild(restart);
    return outer;
}
